// terrain_terms — the height terms other subsystems own, in the order the terrain's height function applies
// them. Each term is one call to its owner, so the owners fill in their rules without touching the terrain.
#pragma once

namespace terrain_terms {

// The whole ground of era 4 (the present day) outside its southern sea.
double present(double x, double z);
// The whole ground of era 5 (the industrial age), with its content levelling.
double industrial(double x, double z);

// Eras 0 to 3, in their order within the height function:
// the expedition sites' courts, first after the base relief so that the later landmarks shape their own ground,
double expedition_sites(int era, double x, double z, double h);
// the cave mountains (skipped in era 3 by the caller),
double cave_mountains(int era, double x, double z, double h);
// the harbour bay,
double harbour(int era, double x, double z, double h);
// the frontier landmarks (skipped near preserved structures by the caller),
double landmarks(double x, double z, double h);
// the ancient districts (era 3 only, by the caller),
double ancient(double x, double z, double h);
// and last the era overrides: district content, the future district, the medieval mountain route and the
// future approach.
double era_overrides(int era, double x, double z, double h);

// The floor of the era's cave mouth cut over the lattice cell centred at (x, z), at or below -999 for none.
double cave_cut(int era, double x, double z);

} // namespace terrain_terms
