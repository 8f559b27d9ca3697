// gl.h: the OpenGL and GLFW headers, in the one order that works.
//
// libepoxy must come before GLFW so that GLFW does not pull in the system's
// GL header; GLFW_INCLUDE_NONE keeps GLFW from including any GL header at all.
#ifndef FERNHOLLOW_PLATFORM_GL_H
#define FERNHOLLOW_PLATFORM_GL_H

#include <epoxy/gl.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#endif
