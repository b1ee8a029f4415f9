#pragma once
/// The registration function of each element; each answers whether start-up may count it as
/// done. An element whose resource name string is missing is left out and counts as done.

/// The data tag.
bool RegisterVerdoTag();
/// The scene loader; false when its name string 10009 is missing.
bool RegisterVdrLoader();
