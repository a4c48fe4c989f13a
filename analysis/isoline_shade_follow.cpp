// The walk along one band outline: through the cells along the level's line (states 1 to 4,
// the side the cell was entered by), along the strip's edges (5 to 8, 11 to 18) and along the
// edges of missing-value regions (9, 10, 19 to 22), until the outline closes.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/isoline_shade.h"

namespace {

// Sides of a cell counter-clockwise from the bottom, numbered as the states that enter the
// cell through them: 1 bottom H(i, j), 2 right V(i + 1, j), 3 top H(i, j + 1), 4 left V(i, j).
struct CellSide {
    int ax, ay, bx, by;  // its ends from the cell's lower left point; crossings measured from a
    bool horizontal;     // its flag is H at end a, else V at end a
    int di, dj;          // the neighbouring cell beyond it
};
const CellSide kSides[5] = {{},
                            {0, 0, 1, 0, true, 0, -1},
                            {1, 0, 1, 1, false, 1, 0},
                            {0, 1, 1, 1, true, 0, 1},
                            {0, 0, 0, 1, false, -1, 0}};

// Where a walk entering a cell through side s turns onto an edge: towards the inside end of
// the side (the tested end, a or b), onto a missing-value edge or onto the strip edge.
struct EdgeTurn {
    bool tests_b;
    int missing_in, missing_out;  // next state when the tested end is inside / is not
    int strip_in, strip_out;
};
const EdgeTurn kTurns[5] = {{},
                            {false, 19, 20, 13, 14},
                            {false, 22, 21, 16, 15},
                            {true, 20, 19, 12, 11},
                            {false, 22, 21, 18, 17}};

// The walk along a strip edge (1 bottom, 2 right, 3 top, 4 left of the strip), by state.
struct StripMove {
    int di, dj;  // direction of travel
    int edge;
    int corner_state, missing_state, next_state;
};
StripMove strip_move(int state) {
    switch (state) {
        case 5:
        case 12: return {1, 0, 1, 17, 21, 12};
        case 6:
        case 14: return {1, 0, 3, 18, 22, 14};
        case 7:
        case 15: return {0, 1, 4, 14, 20, 15};
        case 8:
        case 17: return {0, 1, 2, 13, 19, 17};
        case 11: return {-1, 0, 1, 15, 21, 11};
        case 13: return {-1, 0, 3, 16, 22, 13};
        case 16: return {0, -1, 4, 12, 20, 16};
        case 18: return {0, -1, 2, 11, 19, 18};
        default: return {0, 0, 0, 0, 0, 0};
    }
}

// Directions along a missing-value edge: 19 left, 20 right, 21 up, 22 down.
struct Entry {
    int state, di, dj;  // the cell entered, from the current point
};
struct MissingMove {
    int di, dj;
    bool undcol_one_takes_first;  // undcol 1 picks the first perpendicular, 2 the second
    int edge_flagged, edge_free;  // at the strip edge: the deciding perpendicular used or not
    // Cells entered where the level crosses the chosen side (ahead, first, second
    // perpendicular): when the deciding flag says so, else the other.
    Entry entries[3][2];
};
const MissingMove kMissingMoves[4] = {
    {-1,
     0,
     true,
     16,
     15,
     {{{1, -1, 0}, {3, -1, -1}}, {{4, 0, -1}, {2, -1, -1}}, {{4, 0, 0}, {2, -1, 0}}}},
    {1,
     0,
     false,
     18,
     17,
     {{{1, 0, 0}, {3, 0, -1}}, {{2, -1, -1}, {4, 0, -1}}, {{2, -1, 0}, {4, 0, 0}}}},
    {0,
     1,
     true,
     13,
     14,
     {{{4, 0, 0}, {2, -1, 0}}, {{3, 0, -1}, {1, 0, 0}}, {{3, -1, -1}, {1, -1, 0}}}},
    {0,
     -1,
     false,
     11,
     12,
     {{{4, 0, -1}, {2, -1, -1}}, {{1, 0, 0}, {3, 0, -1}}, {{1, -1, 0}, {3, -1, -1}}}},
};
int direction_of(int di, int dj) { return di < 0 ? 19 : di > 0 ? 20 : dj > 0 ? 21 : 22; }

}  // namespace

int& isoline_shade::side_flag(bool horizontal, int i, int j) {
    return horizontal ? H(i, j) : V(i, j);
}

int& isoline_shade::side_between(int i, int j, int di, int dj) {
    return side_flag(dj == 0, i + std::min(di, 0), j + std::min(dj, 0));
}

bool isoline_shade::leaves_strip(int i, int j, int di, int dj) const {
    int ni = i + di, nj = j + dj;
    return ni < 1 || ni > nx_ || nj < first_row_ || nj > last_row_;
}

bool isoline_shade::closes(const Walk& walk) const {
    return walk.start_state >= 5 && walk.i == walk.start_i && walk.j == walk.start_j;
}

isoline_shade::Step isoline_shade::failed(const char* message) {
    if (message) printf("%s\n", message);
    ++failures_;
    return Step::ended;
}

isoline_shade::Step isoline_shade::closed(Walk& walk) {
    finish(walk.level, walk.w, walk.colour, walk.touched, walk.skipped);
    return Step::ended;
}

void isoline_shade::follow(int i, int j, int state, double level, int w, int colour) {
    Walk walk{i, j, state, i, j, state, level, w, colour};
    outline_.clear();
    // Every step uses up a side (or turns at a corner): more steps than that is a broken walk.
    walk.max_steps = 8L * nx_ * (last_row_ - first_row_ + 2) + 64;
    for (;;) {
        if (++walk.steps > walk.max_steps) {
            printf("Window error in micapsCntrShad: outline does not close (state %d at %d %d)\n",
                   walk.state, walk.i, walk.j);
            failed(nullptr);
            return;
        }
        Step step;
        if (walk.state >= 1 && walk.state <= 4) step = step_through_cell(walk);
        else if ((walk.state >= 5 && walk.state <= 8) || (walk.state >= 11 && walk.state <= 18))
            step = step_along_strip_edge(walk);
        else step = step_along_missing_edge(walk);
        if (step == Step::ended) return;
    }
}

isoline_shade::Step isoline_shade::step_through_cell(Walk& walk) {
    const int s = walk.state;
    const CellSide& entry = kSides[s];
    // The cell may lie one step beyond the strip in the direction of travel.
    const int ti = -entry.di, tj = -entry.dj;
    if (walk.i < 1 + std::min(ti, 0) || walk.i >= nx_ + std::max(ti, 0) ||
        walk.j < first_row_ + std::min(tj, 0) || walk.j >= last_row_ + std::max(tj, 0)) {
        printf("Window error in micapsCntrShad: state %d at %d %d\n", s, walk.i, walk.j);
        return failed(nullptr);
    }
    const int ax = walk.i + entry.ax, ay = walk.j + entry.ay;
    const int bx = walk.i + entry.bx, by = walk.j + entry.by;
    int* flag = &side_flag(entry.horizontal, ax, ay);
    const double a = r(ax, ay), b = r(bx, by);
    const double t = (walk.level - a) / (b - a);
    put(ax + t * (bx - ax), ay + t * (by - ay));
    if (*flag == 1 || *flag == 7) return closed(walk);
    if (*flag == 9 && !walk.allow) {
        if (s == 3 || s == 4) {
            printf("Logic error 4 in micapsCntrShad: %i %i\n", walk.i, walk.j);
            printf("Side %d, entered %i \n", s, walk.start_state);
        }
        return failed(nullptr);
    }
    const bool turn_missing = *flag == 8 && !walk.allow;
    const bool beyond =
        !(walk.i >= 1 && walk.i < nx_ && walk.j >= first_row_ && walk.j < last_row_);
    if (turn_missing) {
        mark(flag, 7);
    } else {
        mark(flag, *flag == 8 ? 7 : 1);
        walk.allow = false;
    }
    if (turn_missing || beyond) {
        // Onto the edge, towards the inside end of the entry side.
        const EdgeTurn& turn = kTurns[s];
        const int tx = turn.tests_b ? bx : ax, ty = turn.tests_b ? by : ay;
        const int ox = turn.tests_b ? ax : bx, oy = turn.tests_b ? ay : by;
        const bool in = inside(r(tx, ty));
        walk.i = in ? tx : ox;
        walk.j = in ? ty : oy;
        put(walk.i, walk.j);
        walk.state = turn_missing ? (in ? turn.missing_in : turn.missing_out)
                                  : (in ? turn.strip_in : turn.strip_out);
        return Step::going;
    }
    const int exit = exit_side(walk);
    if (!exit) return failed("Logic error 8 in micapsCntrShad");
    // Through the exit side into the cell beyond, which it enters by the opposite side.
    walk.i += kSides[exit].di;
    walk.j += kSides[exit].dj;
    walk.state = (exit + 1) % 4 + 1;
    return Step::going;
}

int isoline_shade::exit_side(const Walk& walk) const {
    const int i = walk.i, j = walk.j, s = walk.state;
    const double ll = r(i, j), lr = r(i + 1, j), ul = r(i, j + 1), ur = r(i + 1, j + 1);
    const bool crossed_side[5] = {false, crossed(ll, lr), crossed(lr, ur), crossed(ul, ur),
                                  crossed(ll, ul)};
    // The other sides counter-clockwise from the entry side; when the first two are crossed
    // the cell is a saddle, decided by the pairing rule (A: bottom-right with left-top).
    const int first = s % 4 + 1, second = first % 4 + 1, third = second % 4 + 1;
    if (crossed_side[first] && crossed_side[second]) {
        const double level = walk.level;
        double ab = (level - ll) / (lr - ll), at = (level - ul) / (ur - ul);
        double al = (level - ll) / (ul - ll), ar = (level - lr) / (ur - lr);
        bool pairing_a = std::hypot(1 - ab, ar) + std::hypot(1 - al, at) <=
                         std::hypot(ab, al) + std::hypot(1 - ar, 1 - at);
        const int partner_a[5] = {0, 2, 1, 4, 3}, partner_b[5] = {0, 4, 3, 2, 1};
        return pairing_a ? partner_a[s] : partner_b[s];
    }
    for (int side : {first, second, third})
        if (crossed_side[side]) return side;
    return 0;
}

isoline_shade::Step isoline_shade::step_along_strip_edge(Walk& walk) {
    walk.touched = true;
    if (walk.state >= 11 && closes(walk)) return closed(walk);
    const StripMove move = strip_move(walk.state);
    if (!move.edge) return failed("Logic error 12 in micapsCntrShad");
    // Along the edge while the next point lies inside, then a turn. Flags and values share
    // one layout, so the side ahead and the next point advance by the same stride.
    const long stride = move.di + long(move.dj) * nx_;
    long here = long(walk.j - 1) * nx_ + (walk.i - 1);
    const long to_side = (move.di < 0 ? -1 : 0) + (move.dj < 0 ? -nx_ : 0);
    std::vector<int>& flags = move.dj == 0 ? hflags_ : vflags_;
    int left = move.di > 0   ? nx_ - walk.i
               : move.di < 0 ? walk.i - 1
               : move.dj > 0 ? last_row_ - walk.j
                             : walk.j - first_row_;
    const bool may_close = walk.start_state >= 5;
    // Unsmoothed, the points between the first and the last of a straight run are dropped
    // when the outline is cleaned: they are only counted.
    const bool put_every_point = spline_;
    int moved = 0;
    auto put_run_end = [&]() {
        if (put_every_point || moved < 2) return;
        put(walk.i, walk.j);
        walk.skipped += moved - 2;
    };
    for (;; here += stride, --left) {
        if (left <= 0) {
            put_run_end();
            walk.state = move.corner_state;
            return Step::going;
        }
        int* ahead = &flags[here + to_side];
        if (*ahead >= 7) {
            put_run_end();
            walk.state = move.missing_state;
            return Step::going;
        }
        if (!inside(values_[here + stride])) break;
        mark(ahead, 1);
        walk.i += move.di;
        walk.j += move.dj;
        if (put_every_point || ++moved == 1) put(walk.i, walk.j);
        walk.state = move.next_state;
        if (++walk.steps > walk.max_steps) {
            put_run_end();
            return Step::going;
        }
        if (may_close && walk.i == walk.start_i && walk.j == walk.start_j) {
            put_run_end();
            return closed(walk);
        }
    }
    put_run_end();
    // The level crosses the side ahead: into the strip's cell on it, through that side.
    walk.i += std::min(move.di, 0) - (move.edge == 2);
    walk.j += std::min(move.dj, 0) - (move.edge == 3);
    walk.state = move.edge;
    return Step::going;
}

isoline_shade::Step isoline_shade::step_along_missing_edge(Walk& walk) {
    walk.touched = true;
    if (walk.state >= 19 && closes(walk)) return closed(walk);
    const int direction = walk.state == 9 ? 20 : walk.state == 10 ? 21 : walk.state;
    const MissingMove& move = kMissingMoves[direction - 19];
    const int i = walk.i, j = walk.j;
    const bool horizontal = move.dj == 0;
    if (horizontal ? !(first_row_ < j && j < last_row_) : !(1 < i && i < nx_))
        return failed("Logic error 16 in micapsCntrShad");
    // The sides at the point other than the one arrived along: ahead, then the perpendiculars
    // (down and up when moving along a row, right and left along a column).
    int* perp[2] = {horizontal ? &V(i, j - 1) : &H(i, j), horizontal ? &V(i, j) : &H(i - 1, j)};
    const int perp_step[2][2][2] = {{{1, 0}, {-1, 0}}, {{0, -1}, {0, 1}}};  // [horizontal][k]
    // The up or right perpendicular decides at the strip edge and for a crossing ahead.
    int* deciding = horizontal ? perp[1] : perp[0];
    if (leaves_strip(i, j, move.di, move.dj)) {
        // Along the strip edge, away from the missing region.
        if ((*perp[0] >= 7) == (*perp[1] >= 7)) return failed("Logic error 20 in micapsCntrShad");
        walk.state = *deciding >= 7 ? move.edge_flagged : move.edge_free;
        return Step::going;
    }
    int* candidates[3] = {&side_between(i, j, move.di, move.dj), perp[0], perp[1]};
    auto usable = [](const int* f) { return *f == 7 || *f == 8; };
    const int count = usable(candidates[0]) + usable(candidates[1]) + usable(candidates[2]);
    if (count != 1 && count != 3) return failed("Logic error 24 in micapsCntrShad");
    int chosen;  // 0 ahead, 1 first perpendicular, 2 second perpendicular
    const bool by_undcol = count == 3;
    if (by_undcol) {
        // Two missing regions touch at the point.
        const int u = undcol(i, j);
        if (u == 9) return failed(nullptr);
        chosen = (u == 1) == move.undcol_one_takes_first ? 1 : 2;
    } else {
        chosen = usable(candidates[0]) ? 0 : usable(candidates[1]) ? 1 : 2;
    }
    const int di = chosen ? perp_step[horizontal][chosen - 1][0] : move.di;
    const int dj = chosen ? perp_step[horizontal][chosen - 1][1] : move.dj;
    if (inside(r(i + di, j + dj))) {
        mark(candidates[chosen], 7);
        walk.i = i + di;
        walk.j = j + dj;
        put(walk.i, walk.j);
        walk.state = direction_of(di, dj);
        return Step::going;
    }
    // The level crosses that side: enter the complete cell beside it.
    walk.allow = true;
    const bool yes = chosen == 0   ? *deciding < 6
                     : chosen == 1 ? by_undcol || *perp[1] == 9
                                   : by_undcol || *perp[0] == 9;
    const Entry& entry = move.entries[chosen][yes ? 0 : 1];
    walk.state = entry.state;
    walk.i = i + entry.di;
    walk.j = j + entry.dj;
    return Step::going;
}
