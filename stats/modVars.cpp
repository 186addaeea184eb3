#include "stats/modVars.h"

namespace modVars {

SystemStatsRecord SystemStats;

}  // namespace modVars
