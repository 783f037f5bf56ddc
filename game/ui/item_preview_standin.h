// Stand-in: QNItemPreview — the 3D item preview widget: keeps what it was asked to show.
#pragma once

#include <string>

#include "engine/core/variant.h"
#include "engine/ui/control.h"

class QNItemPreview : public engine::Control {
    BEHAVIOUR_CLASS(QNItemPreview, engine::Control)

    std::string model;
    engine::Variant look;
    bool frozen = false;
};
