/*
 * Defines the one shared TGlView record that the header declares.
 */
#include "engine/gl/glview.h"

TGlView GlView;
