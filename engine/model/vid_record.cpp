/*
 * Defines the global video manager pointer, null until the shell sets it.
 */
#include "engine/model/vid_record.h"

IVideoManager* Video = nullptr;
