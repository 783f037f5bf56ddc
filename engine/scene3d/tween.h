// Property tweens: a node that moves values of other nodes and materials from a start to an end over some
// seconds, every track at once. A tween is a child of the node it belongs to, so it goes with that node;
// a track whose node or material is gone is passed over, never touched.
//
//   Tween& t = Tween::on(*box);
//   t.position(box, start, end, 0.5).scale(box, glm::vec3(1), glm::vec3(0), 0.6).free_when_done(box);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/image/color.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/node3d.h"

namespace engine {

enum class Ease : uint8_t {
    Linear,
    In,    // quadratic: slow start
    Out,   // quadratic: slow end
    InOut, // smooth step: slow at both ends
};

// The eased fraction of a track for a linear fraction x in [0, 1] (clamped outside).
float ease(Ease e, float x);

class Tween : public Node {
public:
    Tween();
    NODE_CLASS(Tween)

    // A new tween under owner, freed with it; it starts with the next frame.
    static Tween& on(Node& owner);

    // Tracks. Each runs from its delay (counted from when it is added) for its seconds (0 seconds: the end
    // value at once), setting its start value as soon as it is added, so nothing shows a frame of the old
    // value. A tween that had ended runs again for a new track. All return *this.
    Tween& position(Node3D* target, glm::vec3 from, glm::vec3 to, double seconds, Ease e = Ease::Linear,
                    double delay = 0.0);
    Tween& scale(Node3D* target, glm::vec3 from, glm::vec3 to, double seconds, Ease e = Ease::Linear,
                 double delay = 0.0);
    // Euler angles in radians, as Node3D::set_rotation takes them.
    Tween& rotation(Node3D* target, glm::vec3 from, glm::vec3 to, double seconds, Ease e = Ease::Linear,
                    double delay = 0.0);
    // A standard material's albedo, alpha included; alpha alone leaves the colour as it is.
    Tween& albedo(const std::shared_ptr<StandardMaterial>& target, Color from, Color to, double seconds,
                  Ease e = Ease::Linear, double delay = 0.0);
    Tween& alpha(const std::shared_ptr<StandardMaterial>& target, float from, float to, double seconds,
                 Ease e = Ease::Linear, double delay = 0.0);
    // A label's text and outline opacity (a rising number that fades away).
    Tween& label_alpha(Label3D* target, float from, float to, double seconds, Ease e = Ease::Linear,
                       double delay = 0.0);
    // A shader material's parameter: from and to hold the same kind of value among float, vec2, vec3, vec4
    // and Color (a track of mixed or other kinds sets the end value when it ends and nothing before).
    Tween& shader_parameter(const std::shared_ptr<ShaderMaterial>& target, const std::string& name, ShaderValue from,
                            ShaderValue to, double seconds, Ease e = Ease::Linear, double delay = 0.0);
    // Any number, set through a function; it runs only while guard (when given) still exists.
    Tween& value(Node* guard, std::function<void(float)> set, float from, float to, double seconds,
                 Ease e = Ease::Linear, double delay = 0.0);

    // Sequences: after sequence(), the next track starts at once and each later one when the one before it has
    // ended; wait puts a pause of that many seconds between two of them (a wait at the end keeps the tween
    // running, so a free comes after it). A track's own delay adds to its place; tracks added before
    // sequence() run on beside it.
    //
    //   t.sequence().rotation(rig, a, b, 0.45).wait(2.5).scale(rig, s, glm::vec3(0), 0.4).free_when_done(body);
    Tween& sequence();
    Tween& wait(double seconds);

    // When every track has ended, target is queued for freeing (the tween with it when it lies beneath).
    Tween& free_when_done(Node* target);

    // Moves the tracks on by seconds (the frame does this with its delta).
    void advance(double seconds);
    // Until every track has ended; a tween with no tracks is done.
    bool running() const;
    double elapsed() const { return elapsed_; }
    size_t track_count() const { return tracks_.size(); }

    // Once, when the last track ends.
    Signal<> finished;

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    struct Track {
        double delay = 0.0;
        double seconds = 0.0;
        Ease ease = Ease::Linear;
        // Sets the value for an eased fraction; false when its target is gone.
        std::function<bool(float)> apply;
        bool done = false;
    };
    Tween& add_track(std::function<bool(float)> apply, double seconds, Ease e, double delay);

    std::vector<Track> tracks_;
    // In a sequence: where on the tween's clock the next track starts.
    bool chained_ = false;
    double cursor_ = 0.0;
    std::vector<NodeRef<Node>> free_targets_;
    double elapsed_ = 0.0;
    bool finished_ = false;
};

} // namespace engine
