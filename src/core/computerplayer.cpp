#include "computerplayer.h"

// The combinations written as soon as they show, in the order they are tried. A big street
// also shows a small street, so with BigStreet used it goes into an open SmallStreet.
static constexpr int ImmediateCategories[] = {Category::Quobble, Category::FullHouse,
                                              Category::BigStreet, Category::SmallStreet};

// The bits of categories from..to in a mask where bit c stands for category c.
static constexpr unsigned Categories(int from, int to) {
    return ((1u << (to + 1)) - 1) & ~((1u << from) - 1);
}

void ComputerPlayer::PlayTurn() {
    GameView& view = game_.View();
    Pacer& pacer = game_.GamePacer();
    view.DisarmComputerTurn();
    const unsigned unwritten = Unwritten();
    // Each pass throws once, so the third one always ends the turn; the bound is a guard.
    for (int pass = ThrowsPerTurn; pass > 0; --pass) {
        game_.ThrowDice();
        view.RepaintThrowsLeft();
        pacer.Pause(PauseMs);
        const Hand hand = Look(unwritten);
        if (WriteImmediate(hand)) {
            game_.NextPlayer();
            return;
        }
        if (game_.ThrowsLeft > 0) {
            CompChooseHolds(hand);
            pacer.Pause(PauseMs);
        } else {
            // The turn is passed on whether or not a category took the dice.
            CompChooseCategory(hand);
            game_.NextPlayer();
            return;
        }
    }
}

bool ComputerPlayer::WriteImmediate() {
    return WriteImmediate(Look());
}

bool ComputerPlayer::WriteImmediate(const Hand& hand) {
    const auto qualifies = [&hand](int category) {
        return hand.IsOpen(category) && hand.Value(category) > 0;
    };
    // Written out rather than looped, so each value is worked out for its one category.
    const int category = qualifies(ImmediateCategories[0])   ? ImmediateCategories[0]
                         : qualifies(ImmediateCategories[1]) ? ImmediateCategories[1]
                         : qualifies(ImmediateCategories[2]) ? ImmediateCategories[2]
                         : qualifies(ImmediateCategories[3]) ? ImmediateCategories[3]
                                                             : 0;
    if (category == 0)
        return false;
    game_.PlaceScore(game_.CurrPlayer, category);
    return true;
}

void ComputerPlayer::CompChooseHolds() {
    CompChooseHolds(Look());
}

// The first rule that applies decides: high dice when only Chance is left, the draw to a
// big street, then the largest group of equal faces (higher faces first within a size),
// then the highest open upper category, and a single random die as the last resort.
void ComputerPlayer::CompChooseHolds(const Hand& hand) {
    game_.Random().Reseed();
    const std::array<int, 7>& n = hand.Counts.N;

    if (!(hand.Open & Categories(Category::One, Category::Quobble))) {
        HoldAllOfFace(6);
        HoldAllOfFace(5);
        HoldAllOfFace(4);
        return;
    }

    // A small street shows: keep one die of each face of its run and throw the fifth.
    // SmallStreet itself is used here, since an open one would have been written at once.
    if (hand.Value(Category::SmallStreet) > 0 && hand.IsOpen(Category::BigStreet)) {
        for (unsigned run : SmallStreetRuns) {
            if (!hand.Counts.ShowsAll(run))
                continue;
            for (int face = 1; face <= 6; ++face)
                if ((run >> face) & 1u)
                    HoldOneOfFace(face);
            return;
        }
    }

    // Only one face can show three or more times, and the largest count says which of
    // the group rules can apply at all; the searches below run only then.
    const int most = hand.Counts.MaxSame;
    for (int face = 6; face >= 1 && most == 5; --face) {
        if (n[face] == 5 && hand.Wanted(face)) {
            HoldAllOfFace(face);
            return;
        }
    }

    for (int face = 6; face >= 1 && most == 4; --face) {
        if (n[face] != 4)
            continue;
        if (hand.Wanted(face)) {
            HoldAllOfFace(face);
            return;
        }
        if (hand.IsOpen(Category::FullHouse)) {
            // All four of the group stay with the odd die: the remaining throws of the
            // turn change nothing.
            for (int k = 1; k <= DiceCount; ++k)
                if (game_.Dice[k].Value == face)
                    HoldDie(k);
            for (int single = 6; single >= 1; --single)
                if (n[single] == 1)
                    HoldAllOfFace(single);
            return;
        }
    }

    for (int face = 6; face >= 1 && most == 3; --face) {
        if (n[face] != 3)
            continue;
        if (hand.Wanted(face)) {
            HoldAllOfFace(face);
            return;
        }
        if (hand.IsOpen(Category::FullHouse)) {
            HoldAllOfFace(face);
            for (int other = 6; other >= 1; --other) {
                if (n[other] == 1 || n[other] == 2) {
                    HoldAllOfFace(other);
                    break;
                }
            }
            return;
        }
    }

    for (int face = 6; face >= 1 && most >= 2; --face) {
        if (n[face] == 2 && hand.Wanted(face)) {
            HoldAllOfFace(face);
            return;
        }
    }

    // The highest open upper category decides even when no die shows its face: then
    // nothing is held and all five dice go again.
    for (int face = 6; face >= 1; --face) {
        if (hand.IsOpen(face)) {
            HoldAllOfFace(face);
            return;
        }
    }

    HoldDie(game_.Random().Below(DiceCount) + 1);
}

bool ComputerPlayer::CompChooseCategory() {
    return CompChooseCategory(Look());
}

// An upper category for a group of three or more, else the open category worth the most
// (Chance never competes, equal values go to the later category), else an upper category
// given up before a lower one.
bool ComputerPlayer::CompChooseCategory(const Hand& hand) {
    const int player = game_.CurrPlayer;
    for (int face = 6; face >= 1; --face)
        if (hand.Counts.N[face] >= 3 && hand.IsOpen(face))
            return game_.PlaceScore(player, face);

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
        return game_.PlaceScore(player, best);

    for (int c = Category::One; c <= Category::Six; ++c)
        if (hand.IsOpen(c))
            return game_.PlaceScore(player, c);
    for (int c = Category::Chance; c >= Category::ThreePasch; --c)
        if (hand.IsOpen(c))
            return game_.PlaceScore(player, c);
    return false;
}

void ComputerPlayer::HoldAllOfFace(int face) {
    GameView& view = game_.View();
    for (int k = 1; k <= DiceCount; ++k) {
        TDie& die = game_.Dice[k];
        if (die.Value == face) {
            die.Held = true;
            view.ShowDie(k, die);
        }
    }
    // The turn holds the thread: the holds must be on screen before the pause.
    view.RepaintDice();
}

void ComputerPlayer::HoldDie(int position) {
    TDie& die = game_.Dice[position];
    die.Held = true;
    game_.View().ShowDie(position, die);
    game_.View().RepaintDice();
}

void ComputerPlayer::HoldOneOfFace(int face) {
    for (int k = 1; k <= DiceCount; ++k) {
        if (game_.Dice[k].Value == face) {
            HoldDie(k);
            return;
        }
    }
}

unsigned ComputerPlayer::Unwritten() const {
    const TScoreSheet& sheet = Sheet();
    unsigned unwritten = 0;
    for (int c = Category::One; c <= Category::Six; ++c)
        unwritten |= unsigned(sheet[CellOfCategory(c)] == -1) << c;
    for (int c = Category::ThreePasch; c <= Category::Chance; ++c)
        unwritten |= unsigned(sheet[CellOfCategory(c)] == -1) << c;
    return unwritten;
}

ComputerPlayer::Hand ComputerPlayer::Look(unsigned unwritten) const {
    Hand hand;
    hand.Counts = game_.Counts();
    const TScoreSheet& sheet = Sheet();
    // An unwritten cell is open; the Quobble cell has its own rule for the second 150.
    hand.Open = unwritten & ~(1u << Category::Quobble);
    if (::CategoryOpen(Category::Quobble, sheet, hand.Counts))
        hand.Open |= 1u << Category::Quobble;
    hand.QuobbleCell = sheet.Category(Category::Quobble);
    return hand;
}

bool ComputerPlayer::Hand::Wanted(int face) const {
    return IsOpen(face) || IsOpen(Category::Quobble) || IsOpen(Category::FourPasch) ||
           IsOpen(Category::ThreePasch);
}
