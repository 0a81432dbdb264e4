/*
 * Holds the one global project metadata record that the header declares extern.
 */
#include "engine/model/project_info.h"

TProjectInfo ProjectInfo;
