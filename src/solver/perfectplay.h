#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// One seat's situation inside its turn, in the game's own numbers.
struct SeatSituation {
    std::array<int, 14> Cells{}; // [1..13]: -1 open, else the written value ([0] unused)
    std::array<int, 6>
        Dice{};         // [1..5]: faces 1..6, all 0 before the turn's first throw ([0] unused)
    int ThrowsLeft = 3; // 3 before the first throw, then 2, 1, 0
    int Round = 1;      // 1..13, 14 the make-up round
};

// Why a stored table is not used. The kind is what the program tells the player; the text
// (English, with the file's path and the failing call's own error) goes to the log.
struct TableFault {
    enum class Kind {
        None,
        CannotOpen, // open failed (SystemCode says why)
        NotAFile,   // a directory, a pipe, a device
        Truncated,  // shorter than a table
        TooLong,    // longer than a table
        Foreign,    // not a table of perfect play for this machine
        OtherVersion,
        OtherRules,
        Damaged,     // its checksum does not match
        CannotRead,  // a read or fstat failed (SystemCode says why)
        Changed,     // the file differs from the one that was checked (size, times, inode)
        Implausible, // a value outside what its situation allows
        Other,       // anything else, such as memory that ran out
    };
    Kind What = Kind::None;
    int SystemCode = 0; // the errno of the call that failed, for CannotOpen and CannotRead
    std::string Text;
};

// One possible move and what it is worth under perfect play from here on.
struct PerfectMove {
    enum Kind { Throw, HoldAndThrow, Write };
    Kind Action = Throw;        // Throw: the turn's first throw (nothing to hold yet)
    std::array<bool, 6> Held{}; // HoldAndThrow: [1..5] the positions kept; none kept is allowed
    int Category = 0;           // Write: 1..13
    double Expected = 0;        // expected final Points of the seat: points already written
                                // plus the expected rest under perfect play
};

// The exact values of perfect play for one seat; immutable once built, so any thread may ask.
//
// The table holds, for every start of a turn, the expected points still to come. A turn
// start is the set of categories never written, the upper total (only totals the written
// upper cells can make; all whose bonus is settled, 63 and more or too low to reach 63, share
// one value), whether the Quobble cell holds 50 (it can still take a 150, or a turn that
// closes nothing), and the turns left: rounds up to 13 are played by every seat, the make-up
// round 14 only with a category never written, so a first turn that closes nothing costs no
// category and each further one leaves a category at 0.
class PerfectPlay {
public:
    // Computes the whole table (about a second on one core). Standard = the
    // standard solitaire rules of the family, used only to check the solver: thirteen turns,
    // 100 extra for each further five of a kind after a 50, which also serves as a joker.
    enum class Rules { Quobble, Standard };
    static std::unique_ptr<const PerfectPlay> Build(Rules rules = Rules::Quobble);
    // The same on `threads` threads (1: only the calling thread). Once `stop` turns true the
    // computation ends within a few turn starts and returns null (a program that ends does
    // not wait for a table nobody will read).
    static std::unique_ptr<const PerfectPlay> Build(Rules rules, int threads,
                                                    const std::atomic<bool>* stop = nullptr);

    // Expected final points of a new seat (round 1, empty sheet) under perfect play.
    double NewSeatValue() const;
    // The possible moves, best first; equal values keep a fixed order. For ThrowsLeft 0 only
    // writes; for ThrowsLeft 3 the single Throw move. Writes include a Quobble cell at 50
    // taking dice without five of a kind. Distinct HoldAndThrow moves differ in the multiset
    // of faces kept (one representative set of positions each).
    //
    // A round earlier than the sheet allows (more turns left than categories never written)
    // counts as the sheet's own round, so a sheet alone gives a valid situation in round 1.
    std::vector<PerfectMove> Moves(const SeatSituation& situation) const;
    // Bytes the table holds (for the memory figures).
    std::size_t MemoryBytes() const;

    // The table as a file, to be read back by Load: a header (what the file is, the version
    // of the table's rules and layout, which rules, the number of values, a checksum) and
    // the values. Written under a temporary name and then renamed, so that a reader never
    // sees half a file. False with the cause in `error` when it cannot be written.
    bool Save(const std::string& path, std::string& error) const;
    // A table written by Save, checked whole once and then read where a move needs it (a
    // few hundred bytes a move, from the file cache): the values take no memory of the
    // process. Null with the cause in `fault` when the file cannot be read, is not such a
    // table, was made by another version or for other rules, is truncated or its checksum
    // does not match; a table that is returned gives exactly the values it was saved with
    // for as long as its file stays the one that was checked.
    static std::unique_ptr<const PerfectPlay> Load(const std::string& path, Rules rules,
                                                   TableFault& fault);
    // The same with only the cause's text.
    static std::unique_ptr<const PerfectPlay> Load(const std::string& path, Rules rules,
                                                   std::string& error);
    // Whether the values are read from a file (Load) rather than held in memory.
    bool Stored() const { return stored_ != nullptr; }
    // Thrown by Moves and NewSeatValue of a stored table rather than give an answer that
    // may be wrong: when its file differs from the one that was checked (written over in
    // place, cut short: its size, modification or change time or inode differ from the
    // check's, looked at with one fstat a request), when a read of it fails, or when a value
    // read lies outside what its situation allows (below 0 or above the most its open
    // categories can still give).
    class ReadFailure : public std::runtime_error {
    public:
        explicit ReadFailure(TableFault fault)
            : std::runtime_error(fault.Text)
            , fault_(std::move(fault)) {}
        const TableFault& Fault() const { return fault_; }

    private:
        TableFault fault_;
    };

    ~PerfectPlay();

private:
    PerfectPlay() = default;
    struct Solver;
    friend struct Solver;
    struct StoredFile;

    // The copy of the turn arithmetic that runs: all give the same values bit for bit, the
    // wider ones faster. Portable is SSE2 on x86 (plain code elsewhere).
    enum class TurnKernel { Portable, Avx2, Avx512 };
    // The widest the processor has, narrowed by QUOBBLE_SOLVER_NO_AVX512=1 and
    // QUOBBLE_SOLVER_NO_AVX2=1 (which rules out AVX-512 too), so that they can be compared.
    static TurnKernel WidestKernel();

    // Fills base_ (where the values of each set of open categories begin) and count_ for
    // the rules' layout of the values, and returns count_.
    std::size_t LayOutValues();

    Rules rules_ = Rules::Quobble;
    TurnKernel kernel_ = TurnKernel::Portable;
    const float* values_ = nullptr; // computed_, unless stored_
    std::size_t count_ = 0;
    std::vector<float> computed_;
    std::unique_ptr<StoredFile> stored_;
    std::vector<unsigned> base_; // [open]: the first value of that set of open categories
};
