/*
 * Chained calls build a list of steps, and advance() plays it. The value(), wait() and then()
 * builders all reduce to step(), while parallel() only sets a flag that the next step() consumes,
 * so it must come before the step it affects. Each advance() spends one frame's time on the
 * current group of simultaneous steps, passes eased progress to their callbacks and carries time
 * left over into the next group.
 */
#include "engine/scene/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace engine {

double apply_ease(Ease ease, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (ease) {
        case Ease::linear:
            return t;
        case Ease::in_quad:
            return t * t;
        case Ease::out_quad:
            return 1 - (1 - t) * (1 - t);
        case Ease::in_out_quad:
            return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
        case Ease::in_cubic:
            return t * t * t;
        case Ease::out_cubic:
            return 1 - std::pow(1 - t, 3);
        case Ease::in_out_cubic:
            return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
        case Ease::in_sine:
            return 1 - std::cos(t * pi<double> / 2);
        case Ease::out_sine:
            return std::sin(t * pi<double> / 2);
        case Ease::in_out_sine:
            return -(std::cos(pi<double> * t) - 1) / 2;
        case Ease::out_back: {
            const double c1 = 1.70158, c3 = c1 + 1;
            // Overshoots before settling: t = 0.5 gives about 1.088, so setters driven by this
            // ease receive values beyond their target.
            return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
        }
        case Ease::out_elastic: {
            // At t = 1 the formula below gives about 1.0005; returning t makes the ends exact.
            if (t == 0 || t == 1) return t;
            const double c4 = (2 * pi<double>) / 3;
            return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * c4) + 1;
        }
        case Ease::out_bounce: {
            // Four parabolas, each recentred by shifting t. Since n1 equals d1 squared, the pieces
            // meet at 1: at t = 1 / d1 the first gives 1 and the second gives 0.25 + 0.75.
            const double n1 = 7.5625, d1 = 2.75;
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) {
                t -= 1.5 / d1;
                return n1 * t * t + 0.75;
            }
            if (t < 2.5 / d1) {
                t -= 2.25 / d1;
                return n1 * t * t + 0.9375;
            }
            t -= 2.625 / d1;
            return n1 * t * t + 0.984375;
        }
    }
    return t;
}

Tween& Tween::step(double duration, Ease ease, std::function<void(double)> apply) {
    Step s;
    s.duration = std::max(0.0, duration);
    s.ease = ease;
    s.apply = std::move(apply);
    // The first step has nothing to run beside, so a parallel() before it is used up without
    // effect.
    s.with_previous = _next_parallel && !_steps.empty();
    _next_parallel = false;
    _steps.push_back(std::move(s));
    return *this;
}

Tween& Tween::value(float from, float to, double duration, Ease ease,
                    std::function<void(float)> set) {
    // Captures by value, because the lambda runs long after this call's arguments are gone.
    return step(duration, ease, [=](double k) { set(float(from + (to - from) * k)); });
}

Tween& Tween::value(glm::vec3 from, glm::vec3 to, double duration, Ease ease,
                    std::function<void(glm::vec3)> set) {
    return step(duration, ease, [=](double k) { set(from + (to - from) * float(k)); });
}

Tween& Tween::value(glm::vec4 from, glm::vec4 to, double duration, Ease ease,
                    std::function<void(glm::vec4)> set) {
    return step(duration, ease, [=](double k) { set(from + (to - from) * float(k)); });
}

Tween& Tween::wait(double duration) {
    // The empty callback is skipped by advance(), so only time passes.
    return step(duration, Ease::linear, nullptr);
}

Tween& Tween::then(std::function<void()> fn) {
    // A zero-length step is applied exactly once per pass.
    return step(0, Ease::linear, [fn = std::move(fn)](double) {
        if (fn) fn();
    });
}

Tween& Tween::parallel() {
    _next_parallel = true;
    return *this;
}

Tween& Tween::loops(int count) {
    // A negative count becomes 0 and therefore loops forever.
    _loops = std::max(0, count);
    return *this;
}

bool Tween::advance(double dt) {
    if (_dead || _finished) return false;
    if (_steps.empty()) {
        _finished = true;
        return false;
    }
    double budget = dt;
    // Run groups until the budget is used; a group ends when all its steps are done.
    for (int guard = 0; guard < 10000; ++guard) {
        // A group is the step at _group plus the unbroken run of with_previous steps after it.
        size_t end = _group + 1;
        while (end < _steps.size() && _steps[end].with_previous) ++end;
        bool all_done = true;
        double used = 0;
        for (size_t i = _group; i < end; ++i) {
            Step& s = _steps[i];
            if (s.done) continue;
            double left = s.duration - s.elapsed;
            // Steps in a group overlap, so each may take the whole budget and only the longest
            // take is charged. With steps of 0.25 and 0.5 and dt = 0.375, the takes are 0.25 and
            // 0.375; the next call takes 0.125 and leaves 0.25 for the following group.
            double take = std::min(left, budget);
            s.elapsed += take;
            used = std::max(used, take);
            // A zero duration goes straight to the end value instead of dividing by zero.
            double k = s.duration <= 0 ? 1.0 : s.elapsed / s.duration;
            if (s.apply) s.apply(apply_ease(s.ease, k));
            // The callback may have called kill(); the rest of the group must then not run.
            if (_dead) return false;
            if (s.elapsed >= s.duration)
                s.done = true;
            else
                all_done = false;
        }
        if (!all_done) return true;
        budget -= used;
        _group = end;
        if (_group >= _steps.size()) {
            ++_loop_done;
            if (_loops != 0 && _loop_done >= _loops) {
                _finished = true;
                return false;
            }
            // Any unspent budget is dropped here, so each pass begins at zero elapsed time.
            _group = 0;
            for (Step& s : _steps) {
                s.done = false;
                s.elapsed = 0;
            }
            // The next pass starts on the next frame (a loop of zero-length steps would spin).
            return true;
        }
        if (budget <= 0) {
            // Zero-length steps right after a finished group still run this frame.
            if (_steps[_group].duration > 0) return true;
        }
    }
    // Reached only when the guard runs out; the tween stays alive and continues on the next call.
    return true;
}

}  // namespace engine
