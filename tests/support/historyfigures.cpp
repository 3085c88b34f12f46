// The figures of a person's history, for the tests of the pages that show them: the mean,
// the standard error of the mean (sample deviation over the root of the games), the best.
#include "history.h"

#include <algorithm>
#include <cmath>

namespace {

template <typename Value>
double MeanOf(const std::vector<PersonGame>& games, Value value) {
    if (games.empty())
        return 0;
    double sum = 0;
    for (const PersonGame& game : games)
        sum += value(game);
    return sum / double(games.size());
}

template <typename Value>
double ErrorOf(const std::vector<PersonGame>& games, Value value) {
    const size_t n = games.size();
    if (n < 2)
        return 0;
    const double mean = MeanOf(games, value);
    double squares = 0;
    for (const PersonGame& game : games)
        squares += (value(game) - mean) * (value(game) - mean);
    return std::sqrt(squares / double(n - 1)) / std::sqrt(double(n));
}

} // namespace

double PersonHistory::MeanPoints() const {
    return MeanOf(Games, [](const PersonGame& g) { return double(g.Points); });
}

double PersonHistory::PointsError() const {
    return ErrorOf(Games, [](const PersonGame& g) { return double(g.Points); });
}

int PersonHistory::Best() const {
    int best = 0;
    for (const PersonGame& game : Games)
        best = std::max(best, game.Points);
    return best;
}

double PersonHistory::MeanLossPerDecision() const {
    double loss = 0;
    int decisions = 0;
    for (const PersonGame& game : Games) {
        loss += game.Loss;
        decisions += game.Decisions;
    }
    return decisions > 0 ? loss / decisions : 0;
}

double PersonHistory::LossPerDecisionError() const {
    return ErrorOf(Games, [](const PersonGame& g) { return g.MeanLoss(); });
}

double PersonHistory::MeanLuck() const {
    return MeanOf(Games, [](const PersonGame& g) { return g.Luck; });
}
