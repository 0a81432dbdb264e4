#pragma once
// OpenGL with the entry points of later versions declared (Mesa's libGL exports them), and GLU.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
