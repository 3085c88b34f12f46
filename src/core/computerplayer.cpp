#include "computerplayer.h"

namespace {

// The combinations written as soon as they show, in the order they are tried. A big street
// also shows a small street, so with BigStreet used it goes into an open SmallStreet.
constexpr int ImmediateCategories[] = {Category::Quobble, Category::FullHouse, Category::BigStreet,
                                       Category::SmallStreet};

// The bits of categories from..to in a mask where bit c stands for category c.
constexpr unsigned Categories(int from, int to) {
    return ((1u << (to + 1)) - 1) & ~((1u << from) - 1);
}

// What one decision reads of the dice as they lie: the faces, counted once, where each
// face lies, and the categories the seat may still write for them.
struct Hand {
    FaceCounts Counts;
    std::array<unsigned, 7> At{}; // At[f]: bit k set while die k shows face f
    unsigned Open = 0;            // bit c set while category c may take the dice
    qint32 QuobbleCell = -1;

    bool IsOpen(int category) const { return (Open >> category) & 1u; }
    int Value(int category) const { return ::CategoryValue(category, Counts, QuobbleCell); }
    // A group of this face is worth keeping: its upper category, the five of a kind, or a
    // four or three of a kind can still take it.
    bool Wanted(int face) const {
        return IsOpen(face) || IsOpen(Category::Quobble) || IsOpen(Category::FourPasch) ||
               IsOpen(Category::ThreePasch);
    }
    // The leftmost die showing the face, as a position bit; 0 when none shows it.
    unsigned Leftmost(int face) const { return At[face] & (0u - At[face]); }
};

// The categories whose cells are unwritten (bit c).
unsigned Unwritten(const TScoreSheet& sheet) {
    // An unwritten cell holds -1 and a written one 0 or more: the sign bit tells them apart.
    // Spelt out, as it runs for every decision of a computer turn.
    const auto open = [&sheet](int category) {
        return (quint32(sheet[CellOfCategory(category)]) >> 31) << category;
    };
    return open(1) | open(2) | open(3) | open(4) | open(5) | open(6) | open(7) | open(8) | open(9) |
           open(10) | open(11) | open(12) | open(13);
}

const TScoreSheet& SheetOf(const Game& game) {
    return game.Sheets()[game.CurrPlayer()];
}

Hand Look(const TScoreSheet& sheet, const TDice& dice) {
    Hand hand;
    hand.Counts = FaceCounts::Of(dice);
    for (int k = 1; k <= DiceCount; ++k)
        hand.At[dice[k].Value] |= 1u << k;
    // An unwritten cell is open; the Quobble cell has its own rule for the second 150.
    hand.Open = Unwritten(sheet) & ~(1u << Category::Quobble);
    if (::CategoryOpen(Category::Quobble, sheet, hand.Counts))
        hand.Open |= 1u << Category::Quobble;
    hand.QuobbleCell = sheet.Category(Category::Quobble);
    return hand;
}

Hand Look(const Game& game) {
    return Look(SheetOf(game), game.Dice());
}

WriteDecision ImmediateWrite(const Hand& hand) {
    const auto qualifies = [&hand](int category) {
        return hand.IsOpen(category) && hand.Value(category) > 0;
    };
    // Written out rather than looped, so each value is worked out for its one category.
    const int category = qualifies(ImmediateCategories[0])   ? ImmediateCategories[0]
                         : qualifies(ImmediateCategories[1]) ? ImmediateCategories[1]
                         : qualifies(ImmediateCategories[2]) ? ImmediateCategories[2]
                         : qualifies(ImmediateCategories[3]) ? ImmediateCategories[3]
                                                             : 0;
    return {category};
}

// The first rule that applies decides: high dice when only Chance is left, the draw to a
// big street, then the largest group of equal faces (higher faces first within a size),
// then the highest open upper category, and a single random die as the last resort.
HoldDecision ChooseHolds(const Hand& hand, RandomSource& random) {
    random.Reseed();
    const std::array<int, 7>& n = hand.Counts.N;
    HoldDecision hold;

    if (!(hand.Open & Categories(Category::One, Category::Quobble))) {
        hold.HoldStep(hand.At[6]);
        hold.HoldStep(hand.At[5]);
        hold.HoldStep(hand.At[4]);
        return hold;
    }

    // A small street shows: keep one die of each face of its run and throw the fifth.
    // SmallStreet itself is used here, since an open one would have been written at once.
    if (hand.Value(Category::SmallStreet) > 0 && hand.IsOpen(Category::BigStreet)) {
        for (unsigned run : SmallStreetRuns) {
            if (!hand.Counts.ShowsAll(run))
                continue;
            for (int face = 1; face <= 6; ++face)
                if ((run >> face) & 1u)
                    hold.HoldStep(hand.Leftmost(face));
            return hold;
        }
    }

    // Only one face can show three or more times, and the largest count says which of
    // the group rules can apply at all; the searches below run only then.
    const int most = hand.Counts.MaxSame;
    for (int face = 6; face >= 1 && most == 5; --face) {
        if (n[face] == 5 && hand.Wanted(face)) {
            hold.HoldStep(hand.At[face]);
            return hold;
        }
    }

    for (int face = 6; face >= 1 && most == 4; --face) {
        if (n[face] != 4)
            continue;
        if (hand.Wanted(face)) {
            hold.HoldStep(hand.At[face]);
            return hold;
        }
        if (hand.IsOpen(Category::FullHouse)) {
            // All four of the group stay with the odd die: the remaining throws of the
            // turn change nothing. The four are shown held one by one.
            for (int k = 1; k <= DiceCount; ++k)
                if ((hand.At[face] >> k) & 1u)
                    hold.HoldStep(1u << k);
            for (int single = 6; single >= 1; --single)
                if (n[single] == 1)
                    hold.HoldStep(hand.At[single]);
            return hold;
        }
    }

    for (int face = 6; face >= 1 && most == 3; --face) {
        if (n[face] != 3)
            continue;
        if (hand.Wanted(face)) {
            hold.HoldStep(hand.At[face]);
            return hold;
        }
        if (hand.IsOpen(Category::FullHouse)) {
            hold.HoldStep(hand.At[face]);
            for (int other = 6; other >= 1; --other) {
                if (n[other] == 1 || n[other] == 2) {
                    hold.HoldStep(hand.At[other]);
                    break;
                }
            }
            return hold;
        }
    }

    for (int face = 6; face >= 1 && most >= 2; --face) {
        if (n[face] == 2 && hand.Wanted(face)) {
            hold.HoldStep(hand.At[face]);
            return hold;
        }
    }

    // The highest open upper category decides even when no die shows its face: then
    // nothing is held and all five dice go again.
    for (int face = 6; face >= 1; --face) {
        if (hand.IsOpen(face)) {
            hold.HoldStep(hand.At[face]);
            return hold;
        }
    }

    hold.DrawnPosition = random.Below(DiceCount) + 1;
    hold.HoldStep(1u << hold.DrawnPosition);
    return hold;
}

// An upper category for a group of three or more, else the open category worth the most
// (Chance never competes, equal values go to the later category), else an upper category
// given up before a lower one.
WriteDecision ChooseCategory(const Hand& hand) {
    for (int face = 6; face >= 1; --face)
        if (hand.Counts.N[face] >= 3 && hand.IsOpen(face))
            return {face};

    int best = Category::One;
    int bestValue = 0;
    for (int c = Category::One; c <= Category::Quobble; ++c) {
        if (!hand.IsOpen(c))
            continue;
        const int value = hand.Value(c);
        if (value >= bestValue) {
            best = c;
            bestValue = value;
        }
    }
    if (bestValue != 0 && hand.IsOpen(best))
        return {best};

    for (int c = Category::One; c <= Category::Six; ++c)
        if (hand.IsOpen(c))
            return {c};
    for (int c = Category::Chance; c >= Category::ThreePasch; --c)
        if (hand.IsOpen(c))
            return {c};
    return {};
}

} // namespace

TurnMove ComputerPlayer::Decide(const Game& game, RandomSource& random) {
    return Decide(SheetOf(game), game.Dice(), game.ThrowsLeft(), random);
}

TurnMove ComputerPlayer::Decide(const TScoreSheet& sheet, const TDice& dice, int throwsLeft,
                                RandomSource& random) {
    const Hand hand = Look(sheet, dice);
    if (const WriteDecision write = ::ImmediateWrite(hand); !write.None())
        return TurnMove::Writing(write.Category);
    if (throwsLeft > 0)
        return TurnMove::Holding(::ChooseHolds(hand, random));
    return TurnMove::Writing(::ChooseCategory(hand).Category);
}

HoldDecision ComputerPlayer::ChooseHolds(const Game& game, RandomSource& random) {
    return ::ChooseHolds(Look(game), random);
}

WriteDecision ComputerPlayer::ChooseCategory(const Game& game) {
    return ::ChooseCategory(Look(game));
}

WriteDecision ComputerPlayer::ImmediateWrite(const Game& game) {
    return ::ImmediateWrite(Look(game));
}
