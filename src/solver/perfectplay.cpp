#include "perfectplay.h"

#include "sheetrules.h"
#include "tablefile.h"
#include "turnkernel.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quobble_solver;

namespace {

constexpr int Quobble = 12;
constexpr int Top = 63; // upper totals from here on have the bonus settled
constexpr int UpperBonus = 35;
constexpr int OtherCount = 12;             // the categories other than Quobble
constexpr int MaskCount = 1 << OtherCount; // sets of them
constexpr int Row = Totals;                // values per option, one per upper total
constexpr int MaxOptions = 6 + 6 * 6 + 2;  // lower writes, upper writes by count, Quobble
constexpr int MostRounds = 13;             // regular rounds left at the start
constexpr std::size_t HeaderBytes = 64;    // of a stored table, before its values

// Bit i of a set stands for category CategoryOfBit(i): 1..11, then 13.
constexpr int CategoryOfBit(int bit) {
    return bit < 11 ? bit + 1 : 13;
}
constexpr int BitOfCategory(int category) {
    return category < Quobble ? category - 1 : 11;
}

enum class QuobbleCell { Open, Closed, Fifty };

struct RollFacts {
    int Count[7];
    int Sum;
    int FiveOf;    // the face of five of a kind, else 0
    int Score[14]; // [c]: what category c gives, Quobble and jokers aside
};

// The upper totals a turn start keeps apart, by the upper categories never written. Only
// totals the written ones can add up to occur, and every total whose bonus is settled (63
// or more: earned; too low to reach 63 with what is left: lost) is worth the same, since the
// bonus is counted when the total reaches 63. Those share one lane; every other total that
// can occur has a lane of its own, in rising order.
struct Lanes {
    int Count = 0;
    int Settled = -1;        // the lane of the settled totals, -1 when none occurs
    int Total[Totals] = {};  // the upper total of each lane other than the settled one
    int LaneOf[Totals] = {}; // [u]: the lane of upper total u (63: 63 and more), -1 if none
};

struct Tables {
    DiceTables Dice;
    RollFacts Rolls[RollCount];
    int IndexOfKey[6 * 6 * 6 * 6 * 6 * 6];
    Lanes LanesOfUpper[64];   // by the upper categories never written (bits 0..5 of a set)
    int LanesOf[MaskCount];   // lanes kept for a set of open categories
    double Chance[RollCount]; // how likely each throw of five dice is
};

int KeyOf(const int* count) {
    int key = 0;
    for (int f = 6; f >= 1; --f)
        key = key * 6 + count[f];
    return key;
}

void AddMultisets(Tables& t, int size, int face, int left, int* count, int& next) {
    if (face == 7) {
        if (left != 0)
            return;
        const int m = next++;
        t.Dice.Size[m] = size;
        for (int f = 0; f <= 6; ++f)
            t.Dice.Count[m][f] = count[f];
        t.IndexOfKey[KeyOf(count)] = m;
        return;
    }
    for (int n = left; n >= 0; --n) {
        count[face] = n;
        AddMultisets(t, size, face + 1, left - n, count, next);
    }
    count[face] = 0;
}

const Tables& TheTables() {
    static const Tables* tables = [] {
        Tables* t = new Tables();
        int count[7] = {};
        int next = 0;
        for (int size = 5; size >= 0; --size)
            AddMultisets(*t, size, 1, size, count, next);
        assert(next == KeepCount);
        DiceTables& d = t->Dice;
        for (int m = 0; m < KeepCount; ++m) {
            int c[7];
            for (int f = 0; f <= 6; ++f)
                c[f] = d.Count[m][f];
            d.ParentCount[m] = 0;
            for (int f = 1; f <= 6; ++f) {
                d.Child[m][f] = -1;
                if (d.Size[m] < 5) {
                    ++c[f];
                    d.Child[m][f] = t->IndexOfKey[KeyOf(c)];
                    --c[f];
                }
                if (c[f] > 0) {
                    --c[f];
                    d.Parent[m][d.ParentCount[m]++] = t->IndexOfKey[KeyOf(c)];
                    ++c[f];
                }
            }
        }
        for (int r = 0; r < RollCount; ++r) {
            // 120 / (n1! ... n6!) orders of the five dice out of 7776.
            int orders = 120;
            for (int f = 1; f <= 6; ++f)
                for (int n = 2; n <= d.Count[r][f]; ++n)
                    orders /= n;
            t->Chance[r] = orders / 7776.0;
            RollFacts& roll = t->Rolls[r];
            roll.Sum = 0;
            roll.FiveOf = 0;
            int most = 0;
            unsigned faces = 0;
            for (int f = 1; f <= 6; ++f) {
                roll.Count[f] = d.Count[r][f];
                roll.Sum += f * roll.Count[f];
                most = std::max(most, roll.Count[f]);
                if (roll.Count[f] == 5)
                    roll.FiveOf = f;
                if (roll.Count[f] > 0)
                    faces |= 1u << f;
            }
            bool three = false;
            bool two = false;
            for (int f = 1; f <= 6; ++f) {
                three = three || roll.Count[f] == 3;
                two = two || roll.Count[f] == 2;
            }
            const auto shows = [faces](int from, int to) {
                const unsigned run = ((1u << (to + 1)) - 1) & ~((1u << from) - 1);
                return (faces & run) == run;
            };
            for (int c = 1; c <= 6; ++c)
                roll.Score[c] = c * roll.Count[c];
            roll.Score[7] = most >= 3 ? roll.Sum : 0;
            roll.Score[8] = most >= 4 ? roll.Sum : 0;
            roll.Score[9] = three && two ? 25 : 0;
            roll.Score[10] = shows(1, 4) || shows(2, 5) || shows(3, 6) ? 30 : 0;
            roll.Score[11] = shows(1, 5) || shows(2, 6) ? 40 : 0;
            roll.Score[12] = 0;
            roll.Score[13] = roll.Sum;
        }
        for (int upperOpen = 0; upperOpen < 64; ++upperOpen) {
            // The totals the written upper categories can add up to (each c times 0..5),
            // 63 standing for all above it; and what the open ones can still add.
            bool occurs[Totals] = {true};
            int left = 0;
            for (int c = 1; c <= 6; ++c) {
                if (upperOpen & (1 << BitOfCategory(c))) {
                    left += 5 * c;
                    continue;
                }
                bool next[Totals] = {};
                for (int u = 0; u < Totals; ++u)
                    for (int k = 0; k <= 5 && occurs[u]; ++k)
                        next[std::min(u + c * k, Top)] = true;
                std::copy(next, next + Totals, occurs);
            }
            Lanes& lanes = t->LanesOfUpper[upperOpen];
            for (int u = 0; u < Totals; ++u) {
                lanes.LaneOf[u] = -1;
                if (!occurs[u])
                    continue;
                if (u == Top || u + left < Top) {
                    if (lanes.Settled < 0) {
                        lanes.Settled = lanes.Count++;
                        lanes.Total[lanes.Settled] = Top;
                    }
                    lanes.LaneOf[u] = lanes.Settled;
                } else {
                    lanes.Total[lanes.Count] = u;
                    lanes.LaneOf[u] = lanes.Count++;
                }
            }
        }
        for (int open = 0; open < MaskCount; ++open)
            t->LanesOf[open] = t->LanesOfUpper[open & 63].Count;
        return t;
    }();
    return *tables;
}

int PopCount(int set) {
    return __builtin_popcount(unsigned(set));
}

bool Off(const char* variable) {
    const char* off = std::getenv(variable);
    return off && *off && *off != '0';
}

// The widest turn kernel the processor has: 2 AVX-512, 1 AVX2, 0 the portable one.
// QUOBBLE_SOLVER_NO_AVX512=1 and QUOBBLE_SOLVER_NO_AVX2=1 (no AVX-512 either) narrow it, to
// compare them.
int WidestKernel() {
#if defined(__x86_64__) || defined(__i386__)
    if (Off("QUOBBLE_SOLVER_NO_AVX2"))
        return 0;
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2"))
        return 0;
    return __builtin_cpu_supports("avx512f") && !Off("QUOBBLE_SOLVER_NO_AVX512") ? 2 : 1;
#else
    return 0;
#endif
}

// A turn start, given by the categories it may still write and the turns left in the
// numbers the table is stored by.
//
// With n categories other than Quobble never written and R regular rounds left (0 in the
// make-up round), the turns that closed nothing so far number k = n + [Quobble never
// written] - R. Only a Quobble cell at 50 closes nothing, so a Quobble cell never written
// means k = 0. A closed Quobble cell (0 or 150) closes nothing any more: what counts is only
// how many turns are left, min(n, R + 1), and the table keeps n slots for it. A cell at 50
// keeps R = 0..n apart. So each set of open categories has 2n + 2 turn starts, each with
// its upper totals: 0..63 at most, fewer while the written upper categories cannot reach
// 63, and one once all six are written.
struct Group {
    int Open = 0; // categories other than Quobble never written
    QuobbleCell Cell = QuobbleCell::Open;
    int Rounds = 0; // regular rounds left, this one included; 0 in the make-up round
};

// Scratch for one turn's arithmetic; one per thread.
struct Work {
    alignas(64) Real Options[MaxOptions * Row];
    Pick Picks[RollCount * 16];
    int PickCategory[RollCount * 16];
    int PickStart[RollCount + 1];
    alignas(64) Real Start[Row];
    alignas(64) Real Successor[Row];
    alignas(64) Real Last[KeepCount * Stride];
    alignas(64) Real Second[KeepCount * Stride];
    alignas(64) Real First[KeepCount * Stride];
    alignas(64) Real Best[KeepCount * Stride];
    int Lane0 = 0;
    int Width = 0;
};

// pread until `size` bytes are read or the file ends: the bytes read, or -1 with the
// failing pread's errno in `code`.
ssize_t ReadAt(int fd, void* into, std::size_t size, std::size_t at, int& code) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            pread(fd, static_cast<char*>(into) + done, size - done, off_t(at + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            code = errno;
            return -1;
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return ssize_t(done);
}

// `code` is the errno of the call that failed, taken right after it: anything in between
// may set errno again.
std::string SystemError(const char* what, const std::string& path, int code) {
    return std::string(what) + " " + path + ": " + std::strerror(code);
}

TableFault FaultOf(TableFault::Kind kind, std::string text, int code = 0) {
    TableFault fault;
    fault.What = kind;
    fault.SystemCode = code;
    fault.Text = std::move(text);
    return fault;
}

// The most a seat can still add from a turn start, the bonus aside: every open category at
// its best (five sixes in the sixes, 30 in the pasches and the Chance, 25, 30, 40), and
// from the Quobble cell a 150 (open), the 100 that a 150 adds to a 50, or nothing (closed).
// The standard rules add 100 for every further five of a kind instead. A cheap bound that
// every value of perfect play keeps, not an estimate.
int MostFromCategories(int open) {
    static const int Best[OtherCount] = {5, 10, 15, 20, 25, 30, 30, 30, 25, 30, 40, 30};
    int most = 0;
    for (int bit = 0; bit < OtherCount; ++bit)
        if (open & (1 << bit))
            most += Best[bit];
    return most;
}
int MostFromQuobble(int open, QuobbleCell cell, bool standard) {
    const int further = standard ? 100 * PopCount(open) : 0;
    switch (cell) {
    case QuobbleCell::Open:
        return standard ? 50 + further : 150;
    case QuobbleCell::Fifty:
        return standard ? further : 100;
    case QuobbleCell::Closed:
        break;
    }
    return 0;
}

} // namespace

struct PerfectPlay::StoredFile {
    int Descriptor = -1;
    std::string Path;
    struct stat Checked {}; // the file as the whole check found it

    ~StoredFile() {
        if (Descriptor >= 0)
            close(Descriptor);
    }

    // Throws ReadFailure unless the open file is still the one that was checked. Writing
    // into a file moves its modification and change times on (to the kernel's clock tick),
    // cutting it short changes its size, and the change time cannot be set back by anyone:
    // a file written over in place shows here from the first write on, even one whose
    // modification time was put back. A new file renamed over the path (as an installer
    // does) unlinks the open one, which changes its change time and its count of links but
    // none of its bytes: the table is read on from that.
    void ThrowUnlessUnchanged() const {
        struct stat now {};
        if (fstat(Descriptor, &now) != 0) {
            const int code = errno;
            throw ReadFailure(FaultOf(TableFault::Kind::CannotRead,
                                      SystemError("cannot look at", Path, code), code));
        }
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        if (now.st_dev == Checked.st_dev && now.st_ino == Checked.st_ino &&
            now.st_size == Checked.st_size && same(now.st_mtim, Checked.st_mtim) &&
            (same(now.st_ctim, Checked.st_ctim) || now.st_nlink != Checked.st_nlink))
            return;
        throw ReadFailure(FaultOf(TableFault::Kind::Changed,
                                  Path + " was changed after it was checked (" +
                                      std::to_string(now.st_size) + " bytes, " +
                                      std::to_string(Checked.st_size) + " when checked)"));
    }
};

struct PerfectPlay::Solver {
    const PerfectPlay& Play;
    const Tables& T;
    bool Standard;

    // Where a turn start lives: its slot among the starts with the same open set.
    static int SlotOf(const Group& g, int open) {
        const int n = PopCount(open);
        switch (g.Cell) {
        case QuobbleCell::Open:
            return 0;
        case QuobbleCell::Closed:
            return std::min(n, g.Rounds + 1);
        case QuobbleCell::Fifty:
            break;
        }
        return n + 1 + g.Rounds;
    }
    static int SlotsOf(int open) { return 2 * PopCount(open) + 2; }

    // The values of a turn start, or null when nothing more is played from there.
    const float* Values(int open, QuobbleCell cell, int rounds) const {
        if (rounds < 0)
            return nullptr;
        if (cell != QuobbleCell::Open && open == 0)
            return nullptr;
        const Group g{open, cell, rounds};
        const std::size_t at = Play.base_[open] + std::size_t(SlotOf(g, open) * T.LanesOf[open]);
        if (!Play.stored_)
            return Play.values_ + at;
        // A stored table: the values of one turn start, read into a buffer that holds until
        // the next call on this thread (every caller uses them at once).
        static thread_local float read[Totals];
        const StoredFile& file = *Play.stored_;
        const int lanes = T.LanesOf[open];
        const std::size_t bytes = std::size_t(lanes) * sizeof(float);
        int code = 0;
        const ssize_t got =
            ReadAt(file.Descriptor, read, bytes, HeaderBytes + at * sizeof(float), code);
        if (got < 0)
            throw ReadFailure(FaultOf(TableFault::Kind::CannotRead,
                                      SystemError("cannot read", file.Path, code), code));
        if (got != ssize_t(bytes)) {
            // It ends early: cut short under the game after it was checked, which fstat
            // names; should it not, the short read itself is the cause.
            file.ThrowUnlessUnchanged();
            throw ReadFailure(FaultOf(TableFault::Kind::Changed,
                                      file.Path + " ended early: " + std::to_string(got) + " of " +
                                          std::to_string(bytes) + " bytes read at value " +
                                          std::to_string(at)));
        }
        // Every value an expected rest of the seat: none below 0, none above the most the
        // open categories can still give, the bonus only in a lane where it is still open.
        // NaN fails both.
        const Lanes& upper = T.LanesOfUpper[open & 63];
        const float most = float(MostFromCategories(open) + MostFromQuobble(open, cell, Standard));
        for (int i = 0; i < lanes; ++i) {
            const float limit = i == upper.Settled ? most : most + float(UpperBonus);
            if (read[i] >= 0.0f && read[i] <= limit)
                continue;
            // A file written over shows as that first: the values are not its own.
            file.ThrowUnlessUnchanged();
            throw ReadFailure(FaultOf(TableFault::Kind::Implausible,
                                      file.Path + " holds " + std::to_string(read[i]) +
                                          " at value " + std::to_string(at + std::size_t(i)) +
                                          ", outside 0 to " + std::to_string(limit)));
        }
        return read;
    }

    // Writes the values of a turn start with the same upper categories open into `out`,
    // lane by lane, and repeats the last one up to `span`.
    void Spread(const float* values, int open, Real* out, int span) const {
        if (!values) {
            std::fill(out, out + span, Real(0));
            return;
        }
        const int lanes = T.LanesOf[open];
        for (int i = 0; i < span; ++i)
            out[i] = values[std::min(i, lanes - 1)];
    }

    // Sets up the choices of a turn: the option vectors and, for every throw, its writes.
    void Prepare(const Group& g, Work& w) const {
        const int next = g.Rounds - 1;
        // The lanes the kernel reads: whole vectors of the widest kernel, at most 64.
        const Lanes& here = T.LanesOfUpper[g.Open & 63];
        const int span = std::min(Row, (here.Count + 15) / 16 * 16);
        int options = 0;
        int lowerOption[14];
        int upperOption[7]; // first of six, by the count of the face
        for (int bit = 0; bit < OtherCount; ++bit) {
            if (!(g.Open & (1 << bit)))
                continue;
            const int c = CategoryOfBit(bit);
            const int after = g.Open & ~(1 << bit);
            if (c > 6) {
                lowerOption[c] = options;
                Spread(Values(after, g.Cell, next), after, w.Options + options * Row, span);
                ++options;
                continue;
            }
            Real* succ = w.Successor;
            Spread(Values(after, g.Cell, next), after, succ, Row);
            const Lanes& there = T.LanesOfUpper[after & 63];
            upperOption[c] = options;
            for (int k = 0; k <= 5; ++k) {
                const int s = c * k;
                Real* out = w.Options + options * Row;
                // The total moves on by s, and whoever reaches 63 earns the bonus; a settled
                // total stays settled.
                for (int i = 0; i < here.Count; ++i) {
                    if (i == here.Settled) {
                        out[i] = Real(s) + succ[there.Settled];
                        continue;
                    }
                    const int to = std::min(here.Total[i] + s, Top);
                    assert(there.LaneOf[to] >= 0);
                    out[i] = Real(s + (to == Top ? UpperBonus : 0)) + succ[there.LaneOf[to]];
                }
                for (int i = here.Count; i < span; ++i)
                    out[i] = out[here.Count - 1];
                ++options;
            }
        }
        int fifty = -1;
        int closed = -1;
        if (g.Cell != QuobbleCell::Closed) {
            fifty = options++;
            Spread(Values(g.Open, QuobbleCell::Fifty, next), g.Open, w.Options + fifty * Row, span);
            closed = options++;
            Spread(Values(g.Open, QuobbleCell::Closed, next), g.Open, w.Options + closed * Row,
                   span);
        }

        int openCategories[OtherCount];
        int openCount = 0;
        for (int bit = 0; bit < OtherCount; ++bit)
            if (g.Open & (1 << bit))
                openCategories[openCount++] = CategoryOfBit(bit);
        int p = 0;
        const auto pick = [&](int option, int points, int category) {
            w.Picks[p] = Pick{option, Real(points)};
            w.PickCategory[p] = category;
            ++p;
        };
        for (int r = 0; r < RollCount; ++r) {
            w.PickStart[r] = p;
            const RollFacts& roll = T.Rolls[r];
            // The standard rules: a further five of a kind earns 100 extra after a 50 and
            // may go into any open category; with its own upper category written it is a
            // joker, full value in the full house and the streets.
            const bool joker = Standard && g.Cell != QuobbleCell::Open && roll.FiveOf;
            const int extra = joker && g.Cell == QuobbleCell::Fifty ? 100 : 0;
            const bool wild = joker && !(g.Open & (1 << BitOfCategory(roll.FiveOf)));
            static const int JokerScore[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 25, 30, 40, 0, 0};
            for (int i = 0; i < openCount; ++i) {
                const int c = openCategories[i];
                if (c > 6)
                    pick(lowerOption[c],
                         extra + (wild && JokerScore[c] ? JokerScore[c] : roll.Score[c]), c);
                else
                    pick(upperOption[c] + roll.Count[c], extra, c);
            }
            // The 150 replaces the 50; without five of a kind the turn is used and the cell
            // stays 50. The standard rules know neither.
            const int quobbleCell = g.Cell == QuobbleCell::Open    ? -1
                                    : g.Cell == QuobbleCell::Fifty ? 50
                                                                   : 0;
            const QuobbleWrite quobble = WriteQuobble(quobbleCell, roll.FiveOf != 0);
            if (quobble.Taken && !(Standard && g.Cell == QuobbleCell::Fifty))
                pick(quobble.Cell == 50 ? fifty : closed, quobble.Gain, Quobble);
        }
        w.PickStart[RollCount] = p;
    }

    // Plays the prepared turn for the upper totals first <= u < end.
    void Run(Work& w, int first, int end) const {
        TurnWork t;
        t.Dice = &T.Dice;
        t.FirstTotal = first;
        t.EndTotal = end;
        t.Options = w.Options;
        t.Picks = w.Picks;
        t.PickStart = w.PickStart;
        t.Start = w.Start;
        t.Lane0 = &w.Lane0;
        t.Width = &w.Width;
        t.Last = w.Last;
        t.Second = w.Second;
        t.First = w.First;
        t.Best = w.Best;
        t.Chance = T.Chance;
        switch (Play.kernel_) {
        case 2:
            PlayTurnAvx512(t);
            break;
        case 1:
            PlayTurnAvx2(t);
            break;
        default:
            PlayTurnPortable(t);
        }
    }

    void Solve(const Group& g, Work& w, float* out) const {
        Prepare(g, w);
        const int lanes = T.LanesOf[g.Open];
        Run(w, 0, lanes);
        for (int u = 0; u < lanes; ++u)
            out[u] = float(w.Start[u]);
    }

    // The turn starts whose values depend only on starts with fewer rounds left.
    std::vector<Group> Level(int rounds) const {
        std::vector<Group> groups;
        for (int open = 0; open < MaskCount; ++open) {
            const int n = PopCount(open);
            if (n + 1 == rounds)
                groups.push_back({open, QuobbleCell::Open, rounds});
            // A closed Quobble cell: t turns for n categories, stored under t - 1 rounds.
            if (Standard ? n >= 1 && n - 1 == rounds : rounds + 1 <= n)
                groups.push_back({open, QuobbleCell::Closed, rounds});
            if (n >= 1 && (Standard ? rounds == n : rounds <= n))
                groups.push_back({open, QuobbleCell::Fifty, rounds});
        }
        return groups;
    }
};

std::unique_ptr<const PerfectPlay> PerfectPlay::Build(Rules rules) {
    return Build(rules, 1);
}

std::size_t PerfectPlay::Lay() {
    const Tables& t = TheTables();
    base_.resize(MaskCount + 1);
    unsigned size = 0;
    for (int open = 0; open < MaskCount; ++open) {
        base_[std::size_t(open)] = size;
        size += unsigned(Solver::SlotsOf(open) * t.LanesOf[open]);
    }
    base_[MaskCount] = size;
    count_ = size;
    return size;
}

std::unique_ptr<const PerfectPlay> PerfectPlay::Build(Rules rules, int threads,
                                                      const std::atomic<bool>* stop) {
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    const Tables& t = TheTables();
    std::unique_ptr<PerfectPlay> play(new PerfectPlay());
    play->rules_ = rules;
    play->kernel_ = WidestKernel();
    play->computed_.assign(play->Lay(), 0.0f);
    play->values_ = play->computed_.data();

    const Solver solver{*play, t, rules == Rules::Standard};
    threads = std::max(1, threads);
    std::vector<std::unique_ptr<Work>> work;
    for (int k = 0; k < threads; ++k)
        work.push_back(std::make_unique<Work>());
    for (int rounds = 0; rounds <= MostRounds; ++rounds) {
        // The turn starts of a level depend only on lower levels: each thread takes the next
        // one left, the costliest (most lanes) first.
        std::vector<Group> groups = solver.Level(rounds);
        std::stable_sort(groups.begin(), groups.end(), [&t](const Group& a, const Group& b) {
            return t.LanesOf[a.Open] > t.LanesOf[b.Open];
        });
        std::atomic<std::size_t> next{0};
        const auto part = [&](int k) {
            for (std::size_t i = next++; i < groups.size() && !stopped(); i = next++) {
                const Group& g = groups[i];
                float* out = play->computed_.data() + play->base_[g.Open] +
                             Solver::SlotOf(g, g.Open) * t.LanesOf[g.Open];
                solver.Solve(g, *work[std::size_t(k)], out);
            }
        };
        std::vector<std::thread> helpers;
        for (int k = 1; k < threads; ++k)
            helpers.emplace_back(part, k);
        part(0);
        for (std::thread& helper : helpers)
            helper.join();
        if (stopped())
            return nullptr; // a level left unfinished: the table would be wrong
    }
    return play;
}

// The stored table. All numbers in the byte order of the machine that wrote it; a reader
// with the other order finds its mark wrong and takes the file for a foreign one.
namespace {

constexpr char FileMagic[8] = {'Q', 'B', 'L', 'P', 'E', 'R', 'F', '\n'};
// Raise with every change of the rules or of the layout of the values: a table of another
// version is never read.
constexpr std::uint32_t TableVersion = 2;
constexpr std::uint32_t ByteOrderMark = 0x01020304;

struct FileHeader {
    char Magic[8];
    std::uint32_t ByteOrder;
    std::uint32_t Version;
    std::uint32_t RulesKind;
    std::uint32_t ValueBytes;
    std::uint64_t ValueCount;
    std::uint64_t Checksum; // over the header with this field 0, then the values
    char Reserved[24];
};
static_assert(sizeof(FileHeader) == HeaderBytes, "the header is 64 bytes");

std::uint32_t RulesKindOf(PerfectPlay::Rules rules) {
    return rules == PerfectPlay::Rules::Standard ? 2 : 1;
}

// FNV-1a over 64-bit words in four interleaved lanes (bytes past the last whole block one
// by one): every change of a single word changes the sum, and it reads about as fast as
// memory delivers. Fed in pieces of whole 32-byte blocks, the last piece excepted.
class Checksum {
public:
    explicit Checksum(std::uint64_t seed)
        : lane_{seed, seed ^ 1, seed ^ 2, seed ^ 3} {}
    void Add(const void* bytes, std::size_t size) {
        const unsigned char* data = static_cast<const unsigned char*>(bytes);
        assert(tail_.empty());
        std::size_t i = 0;
        for (; i + 32 <= size; i += 32)
            for (int k = 0; k < 4; ++k) {
                std::uint64_t word;
                std::memcpy(&word, data + i + 8 * std::size_t(k), 8);
                lane_[k] = (lane_[k] ^ word) * Prime;
            }
        tail_.assign(data + i, data + size);
    }
    std::uint64_t Sum() const {
        std::uint64_t sum = 0xcbf29ce484222325ull;
        for (int k = 0; k < 4; ++k)
            sum = (sum ^ lane_[k]) * Prime;
        for (const unsigned char byte : tail_)
            sum = (sum ^ byte) * Prime;
        return sum;
    }

private:
    static constexpr std::uint64_t Prime = 0x100000001b3ull;
    std::uint64_t lane_[4];
    std::vector<unsigned char> tail_;
};

// The sum of the header, with its checksum taken as 0, goes on into that of the values.
std::uint64_t HeaderSum(FileHeader header) {
    header.Checksum = 0;
    Checksum sum(0xcbf29ce484222325ull);
    sum.Add(&header, sizeof header);
    return sum.Sum();
}

static_assert(offsetof(FileHeader, Checksum) == StoredChecksumOffset, "the header's layout");

} // namespace

std::uint64_t quobble_solver::StoredChecksum(const unsigned char* file, std::size_t size) {
    assert(size >= sizeof(FileHeader));
    FileHeader header;
    std::memcpy(&header, file, sizeof header);
    Checksum sum(HeaderSum(header));
    sum.Add(file + sizeof header, size - sizeof header);
    return sum.Sum();
}

PerfectPlay::~PerfectPlay() = default;

bool PerfectPlay::Save(const std::string& path, std::string& error) const {
    if (stored_) {
        error = "a stored table is not saved again";
        return false;
    }
    FileHeader header{};
    std::memcpy(header.Magic, FileMagic, sizeof FileMagic);
    header.ByteOrder = ByteOrderMark;
    header.Version = TableVersion;
    header.RulesKind = RulesKindOf(rules_);
    header.ValueBytes = sizeof(float);
    header.ValueCount = count_;
    const std::size_t bytes = count_ * sizeof(float);
    Checksum sum(HeaderSum(header));
    sum.Add(values_, bytes);
    header.Checksum = sum.Sum();

    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = SystemError("cannot create", temporary, errno);
        return false;
    }
    bool written = std::fwrite(&header, sizeof header, 1, file) == 1 &&
                   std::fwrite(values_, 1, bytes, file) == bytes;
    int code = written ? 0 : errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        code = errno;
    }
    if (!written) {
        error = SystemError("cannot write", temporary, code);
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = SystemError("cannot rename to", path, errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::unique_ptr<const PerfectPlay> PerfectPlay::Load(const std::string& path, Rules rules,
                                                     std::string& error) {
    TableFault fault;
    auto play = Load(path, rules, fault);
    error = fault.Text;
    return play;
}

std::unique_ptr<const PerfectPlay> PerfectPlay::Load(const std::string& path, Rules rules,
                                                     TableFault& fault) {
    using Kind = TableFault::Kind;
    fault = TableFault{};
    std::unique_ptr<PerfectPlay> play(new PerfectPlay());
    play->rules_ = rules;
    play->kernel_ = WidestKernel();
    const std::size_t expected = play->Lay();

    auto file = std::make_unique<StoredFile>();
    file->Path = path;
    // Without waiting: a named pipe put there would block the open until someone writes.
    const int fd = file->Descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int code = errno;
        fault = FaultOf(Kind::CannotOpen, SystemError("cannot open", path, code), code);
        return nullptr;
    }
    struct stat& info = file->Checked;
    if (fstat(fd, &info) != 0) {
        const int code = errno;
        fault = FaultOf(Kind::CannotRead, SystemError("cannot read", path, code), code);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        fault = FaultOf(Kind::NotAFile, path + " is not a regular file");
        return nullptr;
    }
    const std::size_t size = std::size_t(info.st_size);
    const std::size_t want = sizeof(FileHeader) + expected * sizeof(float);
    FileHeader header;
    if (size < sizeof header) {
        fault = FaultOf(Kind::Truncated, path + " is truncated: " + std::to_string(size) +
                                             " bytes, not even a header");
        return nullptr;
    }
    int code = 0;
    const ssize_t headerRead = ReadAt(fd, &header, sizeof header, 0, code);
    if (headerRead < 0) {
        fault = FaultOf(Kind::CannotRead, SystemError("cannot read", path, code), code);
        return nullptr;
    }
    if (headerRead != ssize_t(sizeof header)) {
        fault = FaultOf(Kind::Truncated, path + " is truncated: it ended within its header");
        return nullptr;
    }
    if (std::memcmp(header.Magic, FileMagic, sizeof FileMagic) != 0 ||
        header.ByteOrder != ByteOrderMark) {
        fault = FaultOf(Kind::Foreign, path + " is not a table of perfect play for this machine");
        return nullptr;
    }
    if (header.Version != TableVersion) {
        fault = FaultOf(Kind::OtherVersion,
                        path + " was made for table version " + std::to_string(header.Version) +
                            ", this program reads version " + std::to_string(TableVersion));
        return nullptr;
    }
    if (header.RulesKind != RulesKindOf(rules) || header.ValueBytes != sizeof(float) ||
        header.ValueCount != expected) {
        fault = FaultOf(Kind::OtherRules, path + " holds a table for other rules");
        return nullptr;
    }
    if (size != want) {
        fault =
            FaultOf(size < want ? Kind::Truncated : Kind::TooLong,
                    path + (size < want ? " is truncated: " : " is too long: ") +
                        std::to_string(size) + " bytes where " + std::to_string(want) + " belong");
        return nullptr;
    }
    // The whole file is checked once, through a small buffer: nothing of it stays in this
    // process.
    Checksum sum(HeaderSum(header));
    std::vector<unsigned char> buffer(1 << 16);
    for (std::size_t at = sizeof header; at < size;) {
        const ssize_t got = ReadAt(fd, buffer.data(), std::min(buffer.size(), size - at), at, code);
        if (got < 0) {
            fault = FaultOf(Kind::CannotRead, SystemError("cannot read", path, code), code);
            return nullptr;
        }
        if (got == 0) {
            fault = FaultOf(Kind::Truncated, path + " is truncated: it ended at byte " +
                                                 std::to_string(at) + " while it was checked");
            return nullptr;
        }
        sum.Add(buffer.data(), std::size_t(got));
        at += std::size_t(got);
    }
    if (sum.Sum() != header.Checksum) {
        fault = FaultOf(Kind::Damaged, path + " is damaged: its checksum does not match");
        return nullptr;
    }
    // A change while it was checked is a change too: the values summed may be a mixture.
    try {
        file->ThrowUnlessUnchanged();
    } catch (const ReadFailure& failure) {
        fault = failure.Fault();
        return nullptr;
    }
    // From here on a move reads its few values where they lie.
    posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    play->stored_ = std::move(file);
    return play;
}

double PerfectPlay::NewSeatValue() const {
    const Solver solver{*this, TheTables(), rules_ == Rules::Standard};
    const double value = solver.Values(MaskCount - 1, QuobbleCell::Open, MostRounds)[0];
    if (stored_)
        stored_->ThrowUnlessUnchanged();
    return value;
}

std::size_t PerfectPlay::MemoryBytes() const {
    return computed_.capacity() * sizeof(float) + base_.capacity() * sizeof(unsigned);
}

std::vector<PerfectMove> PerfectPlay::Moves(const SeatSituation& s) const {
    const Tables& t = TheTables();
    const Solver solver{*this, t, rules_ == Rules::Standard};

    // The sheet: what is written, the upper total, the points so far.
    Group g;
    int upper = 0;
    int lower = 0;
    for (int c = 1; c <= 13; ++c) {
        const int cell = s.Cells[std::size_t(c)];
        assert(cell >= -1);
        if (c == Quobble)
            continue;
        if (cell == -1)
            g.Open |= 1 << BitOfCategory(c);
        else if (c <= 6)
            upper += cell;
        else
            lower += cell;
    }
    const int quobbleCell = s.Cells[Quobble];
    assert(quobbleCell == -1 || quobbleCell == 0 || quobbleCell == 50 || quobbleCell == 150);
    g.Cell = quobbleCell == -1   ? QuobbleCell::Open
             : quobbleCell == 50 ? QuobbleCell::Fifty
                                 : QuobbleCell::Closed;
    lower += std::max(quobbleCell, 0);
    const int points = upper + (upper >= Top ? UpperBonus : 0) + lower;
    const int n = PopCount(g.Open);
    // The lane of the upper total; a sheet's upper cells are multiples of their face, so its
    // total has one.
    const int u = t.LanesOfUpper[g.Open & 63].LaneOf[std::min(upper, Top)];
    assert(u >= 0);

    assert(s.Round >= 1 && s.Round <= 14);
    if (g.Cell == QuobbleCell::Open || rules_ == Rules::Standard)
        g.Rounds = n + (g.Cell == QuobbleCell::Open ? 1 : 0);
    else
        g.Rounds = std::min(n, 14 - std::min(s.Round, 14));
    if (!HasCategoryLeft(s.Cells))
        return {}; // nothing left to write: the seat has no turn
    if (g.Cell == QuobbleCell::Closed)
        g.Rounds = solver.SlotOf(g, g.Open) - 1; // stored under its own number of turns

    assert(s.ThrowsLeft >= 0 && s.ThrowsLeft <= 3);
    int count[7] = {};
    for (int k = 1; k <= 5; ++k) {
        const int face = s.Dice[std::size_t(k)];
        assert(s.ThrowsLeft == 3 ? face == 0 : face >= 1 && face <= 6);
        if (face >= 1 && face <= 6)
            ++count[face];
    }

    static thread_local std::unique_ptr<Work> scratch;
    if (!scratch)
        scratch = std::make_unique<Work>();
    Work& w = *scratch;
    solver.Prepare(g, w);
    // Every value this request uses has been read now: they are the checked ones as long as
    // the file is still the one that was checked. One fstat, a fraction of a microsecond.
    if (stored_)
        stored_->ThrowUnlessUnchanged();
    solver.Run(w, u, u + 1);
    const auto at = [&](const Real* rows, int row) {
        return double(rows[row * w.Width + u - w.Lane0]);
    };

    std::vector<PerfectMove> moves;
    if (s.ThrowsLeft == 3) {
        PerfectMove move;
        move.Action = PerfectMove::Throw;
        move.Expected = points + double(w.Start[u]);
        moves.push_back(move);
        return moves;
    }

    const int roll = t.IndexOfKey[KeyOf(count)];
    for (int p = w.PickStart[roll]; p < w.PickStart[roll + 1]; ++p) {
        PerfectMove move;
        move.Action = PerfectMove::Write;
        move.Category = w.PickCategory[p];
        move.Expected =
            points + double(Real(w.Options[w.Picks[p].Option * Row + u] + w.Picks[p].Points));
        moves.push_back(move);
    }
    std::sort(moves.begin(), moves.end(),
              [](const PerfectMove& a, const PerfectMove& b) { return a.Category < b.Category; });
    if (s.ThrowsLeft > 0) {
        // Every multiset of the dice, from holding all five down to none; each once, held
        // at the leftmost dice that show its faces.
        bool seen[KeepCount] = {};
        for (int held = 31; held >= 0; --held) {
            int kept[7] = {};
            for (int k = 0; k < 5; ++k)
                if (held & (1 << k))
                    ++kept[s.Dice[std::size_t(k + 1)]];
            const int m = t.IndexOfKey[KeyOf(kept)];
            if (seen[m])
                continue;
            seen[m] = true;
            PerfectMove move;
            move.Action = PerfectMove::HoldAndThrow;
            int left[7];
            std::copy(kept, kept + 7, left);
            for (int k = 1; k <= 5; ++k) {
                const int face = s.Dice[std::size_t(k)];
                if (left[face] > 0) {
                    --left[face];
                    move.Held[std::size_t(k)] = true;
                }
            }
            // All five held: the same dice, one throw fewer.
            const double value = at(s.ThrowsLeft == 2 ? w.Second : w.Last, m);
            move.Expected = points + value;
            moves.push_back(move);
        }
    }
    std::stable_sort(moves.begin(), moves.end(), [](const PerfectMove& a, const PerfectMove& b) {
        return a.Expected > b.Expected;
    });
    // No move is worth less than the points on the sheet or more than the sheet can still
    // reach. Values read within their bounds keep this; it holds the answer itself too.
    const bool bonusOpen = upper < Top && (g.Open & 63) != 0;
    const double most = points + MostFromCategories(g.Open) +
                        MostFromQuobble(g.Open, g.Cell, rules_ == Rules::Standard) +
                        (bonusOpen ? UpperBonus : 0);
    for (const PerfectMove& move : moves) {
        if (move.Expected >= points && move.Expected <= most)
            continue;
        assert(stored_); // a table computed here keeps its bounds
        if (!stored_)
            break;
        throw ReadFailure(FaultOf(TableFault::Kind::Implausible,
                                  stored_->Path + " gives a move worth " +
                                      std::to_string(move.Expected) + ", outside the " +
                                      std::to_string(points) + " to " + std::to_string(most) +
                                      " possible"));
    }
    return moves;
}
