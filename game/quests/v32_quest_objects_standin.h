// Stand-in: the Nexus parts of QNV32QuestObjects (nexus_menu and the "v32_*" server rules) are stand-in statics of
// the class itself until the Nexus menus bring them.
#pragma once

#include "game/quests/v32_quest_objects.h"
