// Property tweens.
#include "engine/scene3d/tween.h"

#include <algorithm>

#include <glm/common.hpp>

namespace engine {

namespace {

// A track that applies set(target, k) while its target lives and ends once it is gone: a node through its
// NodeRef, a material through a weak pointer (a tween keeps nothing alive).
template <typename T, typename Set> std::function<bool(float)> on_node(T* target, Set set) {
    // The closure holds the reference, not the raw pointer, and looks the node up at each step;
    // the false it returns for a lost node makes advance end the track.
    NodeRef<T> ref(target);
    return [ref, set = std::move(set)](float k) {
        T* n = ref.get();
        if (n == nullptr) {
            return false;
        }
        set(*n, k);
        return true;
    };
}

// A null target gives an empty weak pointer, so its track ends at the first step that applies it.
template <typename M, typename Set> std::function<bool(float)> on_material(const std::shared_ptr<M>& target, Set set) {
    std::weak_ptr<M> weak = target;
    return [weak, set = std::move(set)](float k) {
        const auto m = weak.lock();
        if (!m) {
            return false;
        }
        set(*m, k);
        return true;
    };
}

template <typename T>
std::function<bool(float)> node_setter(Node3D* target, T from, T to, void (Node3D::*set)(const T&)) {
    return on_node(target, [from, to, set](Node3D& n, float k) { (n.*set)(glm::mix(from, to, k)); });
}

Color mix_color(const Color& a, const Color& b, float k) {
    return Color(a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k);
}

// The blend of two shader values of one kind; the end value when the kinds differ or do not blend.
ShaderValue mix_value(const ShaderValue& from, const ShaderValue& to, float k) {
    // Equal indexes guarantee that each std::get below finds the alternative it asks for instead
    // of throwing. With different kinds the start value holds until k reaches 1, then the end
    // value takes over in one step.
    if (from.index() != to.index()) {
        return k >= 1.0f ? to : from;
    }
    if (const auto* a = std::get_if<float>(&from)) {
        return *a + (std::get<float>(to) - *a) * k;
    }
    if (const auto* a = std::get_if<glm::vec2>(&from)) {
        return glm::mix(*a, std::get<glm::vec2>(to), k);
    }
    if (const auto* a = std::get_if<glm::vec3>(&from)) {
        return glm::mix(*a, std::get<glm::vec3>(to), k);
    }
    if (const auto* a = std::get_if<glm::vec4>(&from)) {
        return glm::mix(*a, std::get<glm::vec4>(to), k);
    }
    if (const auto* a = std::get_if<Color>(&from)) {
        return mix_color(*a, std::get<Color>(to), k);
    }
    return k >= 1.0f ? to : from;
}

} // namespace

// Each curve maps 0 to 0 and 1 to 1, so a track starts and ends on its given values. In between,
// 0.5 gives 0.25 for In and 0.75 for Out, and 0.25 gives about 0.156 for InOut.
float ease(Ease e, float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    switch (e) {
    case Ease::Linear:
        return x;
    case Ease::In:
        return x * x;
    case Ease::Out:
        return 1.0f - (1.0f - x) * (1.0f - x);
    case Ease::InOut:
        return x * x * (3.0f - 2.0f * x);
    }
    return x;
}

Tween::Tween() : Node(std::string(CLASS_NAME)) {}

// The owner holds the tween; the returned reference must not be used after the owner is freed.
Tween& Tween::on(Node& owner) {
    return *owner.add_new<Tween>();
}

void Tween::_ready() {
    set_process(true);
}

// Places a track on the tween's own clock, storing its delay as an absolute start time. In a
// sequence with elapsed_ 1, cursor_ 3, a delay of 0.5 and 2 seconds, the wait is 0.5 + 2 = 2.5,
// the track starts at 3.5 and cursor_ moves to 5.5 for the next one.
Tween& Tween::add_track(std::function<bool(float)> apply, double seconds, Ease e, double delay) {
    Track t;
    // The delay counts from when the track is added, also on a tween that has already run a while.
    double wait = std::max(delay, 0.0);
    t.seconds = std::max(seconds, 0.0);
    if (chained_) {
        // A cursor that already lies in the past adds nothing, so the next track starts from now.
        wait += std::max(cursor_ - elapsed_, 0.0);
        cursor_ = elapsed_ + wait + t.seconds;
    }
    t.delay = elapsed_ + wait;
    t.ease = e;
    t.apply = std::move(apply);
    // The start value at once, unless the track waits; a track of no length ends at its first step.
    if (wait <= 0.0 && t.seconds > 0.0) {
        t.apply(0.0f);
    }
    tracks_.push_back(std::move(t));
    // A tween that had ended stopped its frames: a new track wakes it.
    finished_ = false;
    set_process(true);
    return *this;
}

Tween& Tween::position(Node3D* target, glm::vec3 from, glm::vec3 to, double seconds, Ease e, double delay) {
    return add_track(node_setter(target, from, to, &Node3D::set_position), seconds, e, delay);
}

Tween& Tween::scale(Node3D* target, glm::vec3 from, glm::vec3 to, double seconds, Ease e, double delay) {
    return add_track(node_setter(target, from, to, &Node3D::set_scale), seconds, e, delay);
}

Tween& Tween::rotation(Node3D* target, glm::vec3 from, glm::vec3 to, double seconds, Ease e, double delay) {
    return add_track(node_setter(target, from, to, &Node3D::set_rotation), seconds, e, delay);
}

Tween& Tween::albedo(const std::shared_ptr<StandardMaterial>& target, Color from, Color to, double seconds, Ease e,
                     double delay) {
    return add_track(
        on_material(target, [from, to](StandardMaterial& m, float k) { m.albedo_color = mix_color(from, to, k); }),
        seconds, e, delay);
}

Tween& Tween::alpha(const std::shared_ptr<StandardMaterial>& target, float from, float to, double seconds, Ease e,
                    double delay) {
    // Writes alpha into the material's current colour. Tracks are applied in the order they were
    // added, so an alpha track added after an albedo track on the same material decides the alpha.
    return add_track(
        on_material(target, [from, to](StandardMaterial& m, float k) { m.albedo_color.a = from + (to - from) * k; }),
        seconds, e, delay);
}

Tween& Tween::label_alpha(Label3D* target, float from, float to, double seconds, Ease e, double delay) {
    return add_track(on_node(target,
                             [from, to](Label3D& label, float k) {
                                 label.modulate.a = from + (to - from) * k;
                                 label.outline_modulate.a = label.modulate.a;
                             }),
                     seconds, e, delay);
}

Tween& Tween::shader_parameter(const std::shared_ptr<ShaderMaterial>& target, const std::string& name, ShaderValue from,
                               ShaderValue to, double seconds, Ease e, double delay) {
    return add_track(on_material(target,
                                 [name, from = std::move(from), to = std::move(to)](ShaderMaterial& m, float k) {
                                     m.set_shader_parameter(name, mix_value(from, to, k));
                                 }),
                     seconds, e, delay);
}

Tween& Tween::value(Node* guard, std::function<void(float)> set, float from, float to, double seconds, Ease e,
                    double delay) {
    // Remembered apart from the reference, because an empty reference alone cannot tell a value
    // without a guard from one whose guard was freed.
    const bool guarded = guard != nullptr;
    NodeRef<Node> ref(guard);
    return add_track(
        [guarded, ref, set = std::move(set), from, to](float k) {
            if (guarded && !ref) {
                return false;
            }
            set(from + (to - from) * k);
            return true;
        },
        seconds, e, delay);
}

// Calling it again keeps the cursor, so wait can call it freely without restarting the chain. The
// first call puts the cursor at the present, not at the end of tracks already running.
Tween& Tween::sequence() {
    if (!chained_) {
        chained_ = true;
        cursor_ = elapsed_;
    }
    return *this;
}

Tween& Tween::wait(double seconds) {
    sequence();
    // A track that sets nothing but takes up its seconds, which moves the cursor and keeps
    // running() true.
    return add_track([](float) { return true; }, seconds, Ease::Linear, 0.0);
}

Tween& Tween::free_when_done(Node* target) {
    free_targets_.emplace_back(target);
    return *this;
}

// False for an empty list, so a tween advanced before it has any track finishes and emits at once;
// add_track then wakes it.
bool Tween::running() const {
    return std::any_of(tracks_.begin(), tracks_.end(), [](const Track& t) { return !t.done; });
}

void Tween::advance(double seconds) {
    // The clock stands still once finished, and a track added later counts its delay from that
    // stopped time.
    if (finished_) {
        return;
    }
    elapsed_ += std::max(seconds, 0.0);
    for (Track& t : tracks_) {
        if (t.done || elapsed_ < t.delay) {
            continue;
        }
        const double into = elapsed_ - t.delay;
        // Decided before the division, so a track of 0 seconds never divides by zero, and a long
        // frame that overshoots lands exactly on the end value. With delay 1, 2 seconds and
        // elapsed_ 2, k is 0.5.
        const bool ends = into >= t.seconds;
        const float k = ends ? 1.0f : static_cast<float>(into / t.seconds);
        const bool alive = t.apply(ease(t.ease, k));
        t.done = ends || !alive;
    }
    if (running()) {
        return;
    }
    // Set before the signal goes out, so a handler that adds a track can clear it again and the
    // tween carries on.
    finished_ = true;
    for (const auto& ref : free_targets_) {
        if (Node* n = ref.get()) {
            n->queue_free();
        }
    }
    finished.emit();
}

void Tween::_process(double delta) {
    advance(delta);
    // Read after advance, since a handler of finished may have added a track; frames stop only if
    // the tween is still finished.
    if (finished_) {
        set_process(false);
    }
}

} // namespace engine
