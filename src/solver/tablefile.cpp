// The table as a file: its header and checksum, Save and Load, the check that the open
// file is still the one that was checked, and the bounds every value read from it keeps.
// The layout of the values and of the header is described in perfectplay_solve.cpp.
#include "tablefile.h"
#include "perfectplay_internal.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using namespace quobble_solver;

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

} // namespace

TableFault quobble_solver::FaultOf(TableFault::Kind kind, std::string text, int code) {
    TableFault fault;
    fault.What = kind;
    fault.SystemCode = code;
    fault.Text = std::move(text);
    return fault;
}

int quobble_solver::MostFromCategories(int open) {
    static const int Best[OtherCount] = {5, 10, 15, 20, 25, 30, 30, 30, 25, 30, 40, 30};
    int most = 0;
    for (int bit = 0; bit < OtherCount; ++bit)
        if (open & (1 << bit))
            most += Best[bit];
    return most;
}
int quobble_solver::MostFromQuobble(int open, QuobbleCell cell, bool standard) {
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

std::uint64_t quobble_solver::StoredChecksum(const unsigned char* file, std::size_t size) {
    assert(size >= sizeof(FileHeader));
    FileHeader header;
    std::memcpy(&header, file, sizeof header);
    Checksum sum(HeaderSum(header));
    sum.Add(file + sizeof header, size - sizeof header);
    return sum.Sum();
}

PerfectPlay::StoredFile::~StoredFile() {
    if (Descriptor >= 0)
        close(Descriptor);
}

// Writing into a file moves its modification and change times on (to the kernel's clock
// tick), cutting it short changes its size, and the change time cannot be set back by
// anyone: a file written over in place shows here from the first write on, even one whose
// modification time was put back. Another file renamed over the path (as an installer does)
// unlinks the open one, which changes its change time and its count of links but none of
// its bytes: the table is read on from that.
void PerfectPlay::StoredFile::ThrowUnlessUnchanged() const {
    struct stat now {};
    if (fstat(Descriptor, &now) != 0) {
        const int code = errno;
        throw ReadFailure(
            FaultOf(TableFault::Kind::CannotRead, SystemError("cannot look at", Path, code), code));
    }
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    if (now.st_dev == Checked.st_dev && now.st_ino == Checked.st_ino &&
        now.st_size == Checked.st_size && same(now.st_mtim, Checked.st_mtim) &&
        (same(now.st_ctim, Checked.st_ctim) || now.st_nlink != Checked.st_nlink))
        return;
    throw ReadFailure(
        FaultOf(TableFault::Kind::Changed, Path + " was changed after it was checked (" +
                                               std::to_string(now.st_size) + " bytes, " +
                                               std::to_string(Checked.st_size) + " when checked)"));
}

const float* PerfectPlay::StoredFile::ReadGroup(std::size_t at, int lanes, int settledLane,
                                                float most) const {
    static thread_local float read[Totals];
    const std::size_t bytes = std::size_t(lanes) * sizeof(float);
    int code = 0;
    const ssize_t got = ReadAt(Descriptor, read, bytes, HeaderBytes + at * sizeof(float), code);
    if (got < 0)
        throw ReadFailure(
            FaultOf(TableFault::Kind::CannotRead, SystemError("cannot read", Path, code), code));
    if (got != ssize_t(bytes)) {
        // It ends early: cut short under the game after it was checked, which fstat
        // names; should it not, the short read itself is the cause.
        ThrowUnlessUnchanged();
        throw ReadFailure(
            FaultOf(TableFault::Kind::Changed, Path + " ended early: " + std::to_string(got) +
                                                   " of " + std::to_string(bytes) +
                                                   " bytes read at value " + std::to_string(at)));
    }
    // Every value an expected rest of the seat: none below 0, none above the most the open
    // categories can still give, the bonus only in a lane where it is still open. NaN fails
    // both.
    for (int i = 0; i < lanes; ++i) {
        const float limit = i == settledLane ? most : most + float(UpperBonus);
        if (read[i] >= 0.0f && read[i] <= limit)
            continue;
        // A file written over shows as that first: the values are not its own.
        ThrowUnlessUnchanged();
        throw ReadFailure(FaultOf(TableFault::Kind::Implausible,
                                  Path + " holds " + std::to_string(read[i]) + " at value " +
                                      std::to_string(at + std::size_t(i)) + ", outside 0 to " +
                                      std::to_string(limit)));
    }
    return read;
}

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
    const std::size_t expected = play->LayOutValues();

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
