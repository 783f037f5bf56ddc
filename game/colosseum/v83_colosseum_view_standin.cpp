// Stand-in: QNV83ColosseumView — an empty arena and a counted light hand-off.
#include "game/colosseum/v83_colosseum_view_standin.h"

void QNV83ColosseumView::add_arena(engine::Node& parent) {
    parent.add_new<engine::Node3D>("ColosseumMap");
    parent.add_new<QNV83ColosseumView>()->name = "ColosseumView";
}

void QNV83ColosseumView::light(engine::Environment&, engine::DirectionalLight3D&) {
    ++lights;
}
