// QNV61GearDesigns — the element tables of every astral piece. Tier motifs: 60 crystals, 70 spikes and glowing
// slashes, 80 stacked plates with arcs and rings, 90 gold wings, capes and stars.
#include "game/player/v61_gear_designs.h"

#include <glm/gtc/constants.hpp>

namespace QNV61GearDesigns {

namespace {

using enum Shape;
using enum Paint;
using enum Mirror;
using glm::vec3;
using Design = std::vector<Element>;

constexpr float RING = glm::two_pi<float>();

void add(Design& design, const Design& more) {
    // Appends a copy and keeps the order. more must not be design itself, since a vector may not
    // insert a range of its own elements.
    design.insert(design.end(), more.begin(), more.end());
}

// Level 50.

Design torso_50() {
    // The front is at negative z, so ornaments need a z below that of the plate they lie on: the
    // plate is at -.14, the filigree at -.235, the stars at -.25 and -.265. A repeated element
    // moves by step each time; the chest scales go from (.10, .49) outward and down to (.18, .29).
    // Fields left out keep the defaults of Element, and those named must follow its declaration
    // order.
    return {
        {.paint = Metal, .at = {0, .32, -.14}, .size = {.42, .48, .13}},
        // Three chest scales, three stacked pauldron plates and three shoulder spikes on each side.
        {.paint = Metal,
         .mirror = Each,
         .at = {.10, .49, -.225},
         .size = {.17, .15, .045},
         .repeat = 3,
         .step = {.04, -.10, .02}},
        {.paint = Metal,
         .mirror = Each,
         .at = {.28, .54, -.005},
         .size = {.25, .14, .21},
         .repeat = 3,
         .step = {0, -.05, 0}},
        {.shape = Spike,
         .paint = Gold,
         .mirror = Each,
         .at = {.30, .62, -.02},
         .radius = .12,
         .repeat = 3,
         .step = {.045, 0, 0},
         .grow = .015},
        {.shape = Garment, .mirror = Each, .at = {.12, .02, -.155}, .width = .17, .length = .65},
        {.shape = Garment, .mirror = Each, .at = {.26, .53, .12}, .width = .18, .length = .44},
        {.paint = Gold, .at = {0, .10, -.20}, .size = {.40, .08, .065}},
        {.shape = Star, .at = {0, .12, -.25}, .radius = .07},
        {.shape = Filigree, .paint = Gold, .at = {0, .34, -.235}, .size = {.35, .40, .03}, .complexity = 2},
        {.shape = Star, .at = {0, .48, -.265}, .radius = .10},
        {.shape = Line, .paint = Gold, .mirror = Each, .at = {.14, .25, -.22}, .to = {.08, .14, -.23}, .width = .01},
    };
}

Design helmet_50() {
    // The mirrored gold lines start at x .14 on each side and meet at x 0, y .18, just under the
    // star's centre at .19, so they read as one chevron. Moving the star means moving their shared
    // end too.
    return {
        {.paint = Metal, .at = {0, .10, 0}, .size = {.31, .28, .32}},
        {.paint = Metal, .mirror = Each, .at = {.12, -.015, -.04}, .size = {.07, .25, .23}},
        {.shape = Spike, .paint = Gold, .mirror = Each, .at = {.11, .2, -.06}, .radius = .17},
        {.shape = Line, .paint = Gold, .mirror = Each, .at = {.14, .11, -.19}, .to = {0, .18, -.20}, .width = .018},
        // The visor band, then the crest leaning to the right.
        {.paint = Cloth, .at = {0, .06, -.17}, .size = {.27, .055, .02}},
        {.shape = Star, .at = {0, .19, -.20}, .radius = .065},
        {.shape = Spike, .paint = Gold, .at = {0, .22, 0}, .radius = .12},
        {.shape = Filigree, .paint = Gold, .at = {0, .12, -.185}, .size = {.25, .19, .01}, .complexity = 3},
    };
}

Design pants_50() {
    // The mirrored parts of pants, boots and elbows use Side, where torso, helmet, shield and
    // weapon use Each. A new element for a limb should keep to that split.
    return {
        {.paint = Metal, .at = {0, -.20, -.05}, .size = {.21, .33, .18}},
        {.shape = Filigree, .paint = Gold, .at = {0, -.20, -.155}, .size = {.19, .30, .03}, .complexity = 3},
        {.shape = Garment, .mirror = Side, .at = {.09, -.04, -.10}, .width = .16, .length = .46},
        {.shape = Star, .at = {0, -.28, -.18}, .radius = .055},
    };
}

Design boots_50() {
    // The three shin plates lie at y -.18, -.265 and -.35. Each is .13 tall but the step is .085,
    // so neighbours overlap by .045 and no gap opens between them. The separate piece at -.455
    // covers the foot.
    return {
        {.paint = Metal, .at = {0, -.18, -.04}, .size = {.19, .13, .20}, .repeat = 3, .step = {0, -.085, 0}},
        {.paint = Metal, .at = {0, -.455, -.08}, .size = {.22, .13, .36}},
        {.shape = Filigree, .paint = Gold, .at = {0, -.29, -.155}, .size = {.17, .32, .02}, .complexity = 3},
        {.shape = Star, .at = {0, -.24, -.16}, .radius = .06},
        {.shape = Spike, .paint = Gold, .mirror = Side, .at = {.06, -.12, 0}, .radius = .11},
    };
}

Design elbows_50() {
    // The plates lie at y .05, -.01 and -.07 and overlap by .09, more than on the boots. The star
    // and the filigree share z -.155, in front of the plates, whose faces reach -.14.
    return {
        {.paint = Metal, .at = {0, .05, -.02}, .size = {.23, .15, .24}, .repeat = 3, .step = {0, -.06, 0}},
        {.shape = Star, .at = {0, .07, -.155}, .radius = .065},
        {.shape = Spike, .paint = Gold, .mirror = Side, .at = {.09, .09, 0}, .radius = .12},
        {.shape = Filigree, .paint = Gold, .at = {0, -.03, -.155}, .size = {.19, .22, .02}, .complexity = 3},
    };
}

Design gloves_50() {
    // The hand plates lie at y .01, -.055 and -.12. The fingers stand at x -.06, -.025, .01 and
    // .045; each is .025 wide, so a step of .035 leaves gaps of .01 that keep them apart.
    return {
        {.paint = Metal, .at = {0, .01, -.015}, .size = {.16, .10, .16}, .repeat = 3, .step = {0, -.065, 0}},
        // Four fingers from left to right, the same on both hands.
        {.paint = Metal, .at = {-.06, -.17, -.045}, .size = {.025, .08, .085}, .repeat = 4, .step = {.035, 0, 0}},
        {.shape = Star, .at = {0, -.02, -.12}, .radius = .045},
        {.shape = Filigree, .paint = Gold, .at = {0, -.04, -.105}, .size = {.13, .21, .01}, .complexity = 3},
    };
}

Design shield_50() {
    // Layered from the plate outward: its face is at z -.055, the filigree at -.08 and the star at
    // -.10. A thicker plate needs both ornaments moved forward.
    return {
        {.paint = Metal, .at = {0, 0, 0}, .size = {.58, .82, .11}},
        {.shape = Filigree, .paint = Gold, .at = {0, 0, -.08}, .size = {.50, .74, .01}, .complexity = 2},
        {.shape = Star, .at = {0, .1, -.10}, .radius = .15},
    };
}

Design level_50(std::string_view slot) {
    // A slot without a table falls through to an empty design. The weapon is not among them,
    // because front handles it before it gets here.
    if (slot == "torso") {
        return torso_50();
    }
    if (slot == "helmet") {
        return helmet_50();
    }
    if (slot == "pants") {
        return pants_50();
    }
    if (slot == "boots") {
        return boots_50();
    }
    if (slot == "elbows") {
        return elbows_50();
    }
    if (slot == "gloves") {
        return gloves_50();
    }
    if (slot == "shield") {
        return shield_50();
    }
    return {};
}

// Levels 60 to 90.

// The shoulder point of each side, mirrored with the element.
constexpr vec3 SHOULDER{.30, .53, -.02};

Design torso_shoulders(int64_t tier) {
    // Tiers 60, 70 and 80 have their own cases; 90 and any other value take the default. Offsets
    // are added to SHOULDER before mirroring, so changing that one point moves the shoulder parts
    // of all tiers on both sides.
    switch (tier) {
    case 60:
        // The shoulder crystal is centred at (.38, .64, -.09), outward, above and in front of the
        // shoulder plate, so it sticks out of the plate instead of vanishing inside it.
        return {
            {.paint = Metal, .mirror = Each, .at = SHOULDER, .size = {.24, .20, .24}},
            {.shape = Crystal, .mirror = Each, .at = SHOULDER + vec3(.08, .11, -.07), .size = {.14, .36, .14}},
            {.shape = Crystal, .mirror = Each, .at = {.10, .39, -.24}, .size = {.12, .28, .09}},
        };
    case 70:
        // The spikes stand at x .30, .345 and .39, side by side going outward. The four slashes
        // start at y .44, .37, .30 and .23, and each sinks by .05 on its way from the middle to
        // the side.
        return {
            {.shape = Spike,
             .paint = Metal,
             .mirror = Each,
             .at = SHOULDER + vec3(0, .04, 0),
             .radius = .18,
             .repeat = 3,
             .step = {.045, 0, 0},
             .grow = .04},
            {.shape = Line,
             .mirror = Each,
             .at = {.02, .44, -.24},
             .to = {.20, .39, -.22},
             .width = .02,
             .repeat = 4,
             .step = {0, -.07, 0}},
        };
    case 80:
        // Each plate lies .06 lower and .03 further forward than the one before, from y .53, z
        // -.02 to y .41, z -.08. As they are .13 tall, they overlap like scales.
        return {
            {.paint = Metal,
             .mirror = Each,
             .at = SHOULDER,
             .size = {.27, .13, .17},
             .repeat = 3,
             .step = {0, -.06, -.03}},
            {.shape = Arc,
             .mirror = Each,
             .at = SHOULDER + vec3(0, .05, -.16),
             .radius = .19,
             .width = .024,
             .from = -1.4,
             .until = 1.4},
        };
    default:
        // The garment is placed at z .12, behind the shoulders, and forms the cape. The tabard in
        // front is a separate garment that torso_tier adds.
        return {
            {.paint = Gold, .mirror = Each, .at = SHOULDER, .size = {.24, .14, .20}},
            {.shape = Wing, .paint = Gold, .mirror = Each, .at = SHOULDER + vec3(.02, .06, -.06)},
            {.shape = Garment, .mirror = Each, .at = {.24, .53, .12}, .width = .26, .length = .95},
        };
    }
}

float tabard_length(int64_t tier) {
    // Lengths of the front tabard alone; torso_back sets its own, .48 for tier 70 and .70 for the
    // others. Tier 70 is the shortest in both.
    switch (tier) {
    case 60:
        return .64f;
    case 70:
        return .42f;
    case 80:
        return .82f;
    default:
        return 1.00f;
    }
}

Design torso_centre(int64_t tier) {
    // One emblem for the middle of the chest, at z -.24 to -.27. The front plate's face is at -.14
    // - .075 = -.215, so each version stays clear of it.
    switch (tier) {
    case 60:
        return {{.shape = Filigree, .paint = Gold, .at = {0, .29, -.24}, .size = {.37, .43, .01}, .complexity = 4}};
    case 70:
        return {{.shape = Crystal, .at = {0, .43, -.25}, .size = {.13, .30, .08}}};
    case 80:
        return {{.shape = Arc, .at = {0, .40, -.27}, .radius = .14, .width = .026, .until = RING}};
    default:
        return {
            {.shape = Star, .at = {0, .40, -.26}, .radius = .14},
            {.shape = Filigree, .paint = Gold, .at = {0, .27, -.235}, .size = {.39, .44, .01}, .complexity = 6},
        };
    }
}

Design torso_tier(int64_t tier) {
    // Plate, tabard and belt are common to the tiers; the shoulders, the centre emblem and the
    // tabard's length vary. A change to the plate's depth therefore has to suit all the emblems of
    // torso_centre.
    Design d{{.paint = Metal, .at = {0, .31, -.14}, .size = {.43, .48, .15}}};
    add(d, torso_shoulders(tier));
    d.push_back(
        {.shape = Garment, .mirror = Each, .at = {.12, .02, -.16}, .width = .20, .length = tabard_length(tier)});
    add(d, torso_centre(tier));
    d.push_back({.paint = Gold, .at = {0, .10, -.20}, .size = {.42, .075, .06}});
    return d;
}

Design helmet_tier(int64_t tier) {
    // The shell, the gem visor and the cheek plates are common to the tiers, and the switch
    // appends the crown. The visor at z -.185 sits in front of the shell, whose face is at -.16.
    Design d{
        {.paint = Metal, .at = {0, .09, 0}, .size = {.32, .29, .32}},
        {.paint = Gem, .at = {0, .055, -.185}, .size = {.25, .025, .02}},
        {.paint = Metal, .mirror = Each, .at = {.13, -.015, -.02}, .size = {.06, .25, .20}},
    };
    switch (tier) {
    case 60:
        add(d, {
                   {.shape = Crystal, .mirror = Each, .at = {.12, .23, -.03}, .size = {.09, .27, .10}},
                   {.shape = Crystal, .at = {0, .26, -.13}, .size = {.11, .30, .08}},
               });
        break;
    case 70:
        d.push_back({.shape = Spike, .paint = Metal, .mirror = Each, .at = {.10, .20, -.02}, .radius = .34});
        break;
    case 80:
        // Each arc spans 3 radians, about 172 degrees, so a pair of nearly half circles stands at
        // the temples.
        d.push_back({.shape = Arc,
                     .mirror = Each,
                     .at = {.13, .16, -.12},
                     .radius = .13,
                     .width = .022,
                     .from = -1.5,
                     .until = 1.5});
        break;
    default:
        // The closed gold arc is at z .12, behind the middle of the head, while the star is at
        // -.20 on the brow. The ring's radius of .24 carries it past the shell, which is .16 wide
        // to each side.
        add(d, {
                   {.shape = Wing, .paint = Gold, .mirror = Each, .at = {.12, .16, -.06}},
                   {.shape = Arc, .paint = Gold, .at = {0, .22, .12}, .radius = .24, .width = .026, .until = RING},
                   {.shape = Star, .at = {0, .25, -.20}, .radius = .08},
               });
    }
    return d;
}

Design shield_tier(int64_t tier) {
    switch (tier) {
    case 60:
        // The gem crystal lies at z -.09 before a metal one of depth .14, so it stands out of the
        // larger one's middle.
        return {
            {.shape = Crystal, .paint = Metal, .at = {0, 0, 0}, .size = {.64, .94, .14}},
            {.shape = Crystal, .at = {0, .05, -.09}, .size = {.30, .60, .08}},
        };
    case 70:
        // The plate ends at y -.335, and the triangle begins higher, at -.24, with its tip at
        // -.65. That overlap hides the joint between them; keep it when resizing either.
        return {
            {.paint = Metal, .at = {0, 0, 0}, .size = {.62, .67, .13}},
            // The pointed foot.
            {.shape = Tri, .paint = Metal, .at = {-.27, -.24, -.07}, .to = {.27, -.24, -.07}, .third = {0, -.65, -.09}},
            {.shape = Spike, .paint = Metal, .mirror = Each, .at = {.23, .20, 0}, .radius = .24},
            {.shape = Crystal, .at = {0, -.01, -.11}, .size = {.18, .56, .08}},
        };
    case 80:
        // The outer arc runs from -2.7 to 2.7 and leaves .88 radians, about 51 degrees, open. The
        // inner ring is closed and lies .02 further forward.
        return {
            {.paint = Metal, .at = {0, 0, 0}, .size = {.50, .66, .14}},
            {.shape = Arc, .at = {0, 0, -.10}, .radius = .38, .width = .035, .from = -2.7, .until = 2.7},
            {.shape = Arc, .at = {0, 0, -.12}, .radius = .20, .width = .025, .until = RING},
        };
    default:
        // Five layers from back to front: gold plate at z 0, cloth at -.08, wings at -.10,
        // filigree at -.12, star at -.15. The cloth is smaller than the plate, .49 by .78 against
        // .65 by .94, so a gold rim stays visible.
        return {
            {.paint = Gold, .at = {0, 0, 0}, .size = {.65, .94, .14}},
            {.paint = Cloth, .at = {0, 0, -.08}, .size = {.49, .78, .03}},
            {.shape = Wing, .paint = Gold, .mirror = Each, .at = {.20, .25, -.10}},
            {.shape = Filigree, .paint = Gold, .at = {0, 0, -.12}, .size = {.45, .72, .01}, .complexity = 5},
            {.shape = Star, .at = {0, .13, -.15}, .radius = .16},
        };
    }
}

// Pants, boots, elbows and gloves share one design per tier, scaled by the limb's base size s around its
// centre p.
Design limb_tier(int64_t tier, const vec3& s, const vec3& p) {
    // Almost all measures are fractions of s, so one table fits a leg and a hand. A plate's face
    // is at half of s.z, hence an ornament needs more than .5 of it to stand out.
    switch (tier) {
    case 60:
        // For pants, s is (.22, .35, .18): the crystal lies .117 in front of the centre, the
        // plate's face .09, and its size is about .106 by .315.
        return {
            {.paint = Metal, .at = p, .size = s},
            {.shape = Crystal, .at = p + vec3(0, 0, -.65f * s.z), .size = {.48f * s.x, .9f * s.y, .06f}},
        };
    case 70:
        // The first plate starts .22 of the height below p, so the second lands level with p and
        // the third the same distance above. Each is half the height tall: they overlap and cover
        // from -.47 to .47 of it. The small z step brings the higher ones forward.
        return {
            {.paint = Metal,
             .at = p + vec3(0, -.22f * s.y, 0),
             .size = {s.x, .5f * s.y, s.z},
             .repeat = 3,
             .step = {0, .22f * s.y, -.01f}},
            {.shape = Spike,
             .paint = Metal,
             .mirror = Side,
             .at = p + vec3(.4f * s.x, .3f * s.y, 0),
             .radius = .58f * s.y},
            {.shape = Line,
             .at = p + vec3(-.36f * s.x, .3f * s.y, -.6f * s.z),
             .to = p + vec3(.36f * s.x, -.3f * s.y, -.6f * s.z),
             .width = .018},
        };
    case 80:
        // Built like the plates of tier 70 but lower, .4 of the height each, which covers from
        // -.43 to .43. The ring's radius follows the width alone, so it stays round on tall and
        // short limbs; its diameter is .86 of the width.
        return {
            {.paint = Metal,
             .at = p + vec3(0, -.23f * s.y, 0),
             .size = {s.x, .4f * s.y, s.z},
             .repeat = 3,
             .step = {0, .23f * s.y, 0}},
            {.shape = Arc, .at = p + vec3(0, 0, -.65f * s.z), .radius = .43f * s.x, .width = .016, .until = RING},
        };
    default:
        // Cloth, filigree and star lie at .57, .69 and .75 of the depth before p, so each shows in
        // front of the one before. The cloth is smaller than the plate and leaves a gold border.
        return {
            {.paint = Gold, .at = p, .size = s},
            {.paint = Cloth, .at = p + vec3(0, 0, -.57f * s.z), .size = {.78f * s.x, .82f * s.y, .15f * s.z}},
            {.shape = Filigree, .paint = Gold, .at = p + vec3(0, 0, -.69f * s.z), .size = s, .complexity = 4},
            {.shape = Star, .at = p + vec3(0, .15f * s.y, -.75f * s.z), .radius = .30f * s.x},
        };
    }
}

// Centres in the frame of the limb: the first serves pants and boots, the second elbows and
// gloves. Their y values are repeated in back, so front and back plates stay level if both places
// change together.
constexpr vec3 LEG_CENTRE{0, -.20, -.035};
constexpr vec3 ARM_CENTRE{0, -.035, -.035};

Design tier_front(std::string_view slot, int64_t tier) {
    if (slot == "torso") {
        return torso_tier(tier);
    }
    if (slot == "helmet") {
        return helmet_tier(tier);
    }
    if (slot == "shield") {
        return shield_tier(tier);
    }
    if (slot == "pants") {
        // The size passed here is the limb's base size, from which limb_tier works out its parts.
        // The garment is added afterwards with fixed measures and does not scale with it; tier 70
        // takes the shorter one.
        Design d = limb_tier(tier, {.22, .35, .18}, LEG_CENTRE);
        d.push_back({.shape = Garment,
                     .mirror = Side,
                     .at = {.09, -.02, -.12},
                     .width = .17,
                     .length = tier == 70 ? .40f : .56f});
        return d;
    }
    if (slot == "boots") {
        Design d = limb_tier(tier, {.23, .32, .23}, LEG_CENTRE);
        // limb_tier covers the shin, for a plate of full height y -.36 to -.04. The foot needs
        // this extra piece, which is the same in all tiers.
        d.push_back({.paint = Metal, .at = {0, -.45, -.08}, .size = {.23, .13, .37}});
        return d;
    }
    if (slot == "elbows") {
        return limb_tier(tier, {.23, .22, .24}, ARM_CENTRE);
    }
    if (slot == "gloves") {
        return limb_tier(tier, {.17, .23, .18}, ARM_CENTRE);
    }
    // A slot none of the branches knows gives an empty design, as in level_50.
    return {};
}

// The blades: one grip, then the head of the level.

Design grip() {
    // The six gold lines start at y -.04 and go up by .048 to .20. Each also rises by .022 from
    // left to right, which makes them look like one winding. They lie at z -.045, just before the
    // cloth's face at -.0375.
    return {
        {.paint = Cloth, .at = {0, .10, 0}, .size = {.065, .38, .075}},
        {.shape = Line,
         .paint = Gold,
         .at = {-.035, -.04, -.045},
         .to = {.035, -.018, -.045},
         .width = .012,
         .repeat = 6,
         .step = {0, .048, 0}},
    };
}

Design blade_head(int64_t tier) {
    // Unlike the armour, weapons of level 50 are here with the rest. The grip ends at y .29, so a
    // head has to start below that or the two come apart: the guards begin at .26 to .275, the
    // shafts at .14 and .15.
    switch (tier) {
    case 50: // a greatsword
        // The blade runs from y .335 to 1.705. The glowing line also goes from z -.055 to -.02,
        // following the blade as it thins towards the tip.
        return {
            {.paint = Gold, .at = {0, .31, 0}, .size = {.46, .08, .12}},
            {.shape = Crystal, .paint = Metal, .at = {0, 1.02, 0}, .size = {.24, 1.37, .08}},
            {.shape = Line, .at = {0, .50, -.055}, .to = {0, 1.60, -.02}, .width = .022},
            {.shape = Star, .at = {0, .46, -.10}, .radius = .15},
        };
    case 60: // twin parallel blades
        // The blades are centred at x .115 and are .17 wide, so their inner edges lie .03 from the
        // middle and a gap of .06 stays open between them.
        return {
            {.paint = Gold, .at = {0, .31, 0}, .size = {.36, .10, .12}},
            {.shape = Crystal, .mirror = Each, .at = {.115, 1.01, 0}, .size = {.17, 1.38, .11}},
            {.shape = Crystal, .paint = Gold, .at = {0, .48, -.06}, .size = {.13, .31, .09}},
        };
    case 70: // a double axe
        // Each axe blade is a single triangle whose first corner, at x .07, is close to the
        // shaft's side at .045. The glowing line is set .025 in front of it, since a line in the
        // same plane would flicker against the metal.
        return {
            {.paint = Metal, .at = {0, .92, 0}, .size = {.09, 1.56, .09}},
            {.shape = Tri,
             .paint = Metal,
             .mirror = Each,
             .at = {.07, 1.60, 0},
             .to = {.51, 1.38, 0},
             .third = {.32, .99, 0}},
            {.shape = Line, .mirror = Each, .at = {.12, 1.52, -.025}, .to = {.43, 1.34, -.025}, .width = .030},
            {.shape = Spike, .paint = Metal, .mirror = Each, .at = {.10, 1.68, 0}, .radius = .16},
            {.shape = Crystal, .at = {0, 1.39, -.07}, .size = {.17, .38, .10}},
        };
    case 80: // a crescent glaive
        // Both arcs share centre and angles, 3.3 radians or just over half a circle. The second
        // has the smaller radius, .29 against .34, and lies .025 further forward, so it lights the
        // inner edge of the metal crescent.
        return {
            {.paint = Metal, .at = {0, .93, 0}, .size = {.07, 1.56, .08}},
            {.shape = Arc,
             .paint = Metal,
             .at = {0, 1.48, -.05},
             .radius = .34,
             .width = .075,
             .from = -1.65,
             .until = 1.65},
            {.shape = Arc, .at = {0, 1.48, -.075}, .radius = .29, .width = .026, .from = -1.65, .until = 1.65},
            {.shape = Crystal, .at = {0, 1.48, -.065}, .size = {.14, .35, .10}},
        };
    default:
        // The wings at y .34 spread from the guard, and the filigree follows the blade's middle:
        // 1.12 tall against 1.37, so the tip stays plain.
        return {
            {.paint = Gold, .at = {0, .32, 0}, .size = {.56, .095, .12}},
            {.shape = Wing, .paint = Gold, .mirror = Each, .at = {.15, .34, -.02}},
            {.shape = Crystal, .paint = Metal, .at = {0, 1.05, 0}, .size = {.29, 1.37, .08}},
            {.shape = Line, .at = {0, .50, -.06}, .to = {0, 1.68, -.025}, .width = .024},
            {.shape = Filigree, .paint = Gold, .at = {0, 1.04, -.06}, .size = {.20, 1.12, .02}, .complexity = 9},
            {.shape = Star, .at = {0, .48, -.10}, .radius = .14},
        };
    }
}

// The backs.

Design torso_back(int64_t tier) {
    // At the back the signs turn: outward is positive z, so the plate is at .135, the belt at .19
    // and the filigree at .21. The four parts are common to all tiers, with a shorter garment for
    // 70.
    Design d{
        {.paint = Metal, .at = {0, .31, .135}, .size = {.43, .48, .12}},
        {.paint = Gold, .at = {0, .09, .19}, .size = {.42, .075, .05}},
        {.shape = Filigree, .paint = Gold, .at = {0, .29, .21}, .size = {.38, .40, .01}, .complexity = 4},
        {.shape = Garment, .mirror = Each, .at = {.11, .02, .17}, .width = .19, .length = tier == 70 ? .48f : .70f},
    };
    // The first chain adds what stands at the sides, and tiers 50 and 80 get nothing from it. It
    // tests exact tiers, without a default.
    if (tier == 60) {
        d.push_back({.shape = Crystal, .mirror = Each, .at = {.13, .44, .22}, .size = {.12, .28, .09}});
    } else if (tier == 70) {
        add(d, {
                   {.shape = Line, .mirror = Each, .at = {.02, .46, .22}, .to = {.18, .35, .22}, .width = .021},
                   {.shape = Spike, .paint = Metal, .mirror = Each, .at = {.27, .52, .10}, .radius = .18},
               });
    } else if (tier == 90) {
        d.push_back({.shape = Wing, .paint = Gold, .mirror = Each, .at = {.22, .49, .10}});
    }
    // The second chain picks the one emblem in the middle: a ring for 80, a crystal for 70, a star
    // for the others. It is separate from the first, because tier 70 takes part in both.
    if (tier == 80) {
        d.push_back({.shape = Arc, .at = {0, .38, .225}, .radius = .15, .width = .027, .until = RING});
    } else if (tier == 70) {
        d.push_back({.shape = Crystal, .at = {0, .41, .22}, .size = {.14, .30, .09}});
    } else {
        d.push_back({.shape = Star, .at = {0, .40, .23}, .radius = .12});
    }
    return d;
}

Design helmet_back(int64_t tier) {
    Design d{
        {.paint = Metal, .at = {0, .075, .155}, .size = {.26, .17, .035}},
        {.shape = Line, .paint = Gold, .at = {-.12, .10, .18}, .to = {.12, .10, .18}, .width = .018},
    };
    // Tiers 60 and 80 have their own emblem; the others, 50 among them, share the star.
    if (tier == 60) {
        d.push_back({.shape = Crystal, .at = {0, .17, .20}, .size = {.08, .22, .07}});
    } else if (tier == 80) {
        d.push_back({.shape = Arc, .at = {0, .14, .19}, .radius = .10, .width = .015, .from = -1.5, .until = 1.5});
    } else {
        d.push_back({.shape = Star, .at = {0, .10, .20}, .radius = .055});
    }
    return d;
}

Design limb_back(int64_t tier, float y, const vec3& size) {
    // The filigree takes the plate's full size, depth included, and lies .045 further out. The
    // height y comes from the caller, so that one table serves legs and arms.
    Design d{
        {.paint = Metal, .at = {0, y, .105}, .size = size},
        {.shape = Filigree, .paint = Gold, .at = {0, y, .15}, .size = size, .complexity = 3},
    };
    if (tier == 60) {
        d.push_back({.shape = Crystal, .at = {0, y, .15}, .size = {.07, .20, .06}});
    } else if (tier == 80) {
        d.push_back({.shape = Arc, .at = {0, y, .15}, .radius = .065, .width = .012, .until = RING});
    } else {
        // The star sits .025 above the plate's middle and .01 further out than the other two
        // emblems.
        d.push_back({.shape = Star, .at = {0, y + .025f, .16}, .radius = .046});
    }
    return d;
}

} // namespace

std::vector<Element> front(std::string_view slot, int64_t tier) {
    // Weapons come first because their tables cover level 50 and the tiers alike; the armour is
    // split between its own level 50 tables and the ones built by tier.
    if (slot == "weapon") {
        Design d = grip();
        add(d, blade_head(tier));
        return d;
    }
    return tier == 50 ? level_50(slot) : tier_front(slot, tier);
}

std::vector<Element> back(std::string_view slot, int64_t tier) {
    if (slot == "torso") {
        return torso_back(tier);
    }
    if (slot == "helmet") {
        return helmet_back(tier);
    }
    if (slot == "pants" || slot == "boots") {
        // -.20 equals the y of LEG_CENTRE, and the -.035 below that of ARM_CENTRE. The back plates
        // are somewhat smaller than the front ones.
        return limb_back(tier, -.20f, {.20, .30, .06});
    }
    if (slot == "elbows" || slot == "gloves") {
        return limb_back(tier, -.035f, {.16, .19, .06});
    }
    // Shield and weapon have no back design, so they get an empty list like an unknown slot, and a
    // caller must accept that.
    return {};
}

} // namespace QNV61GearDesigns
