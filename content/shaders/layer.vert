#version 300 es
precision highp float;
// The picture of the still draws, copied over the whole screen.
#include "skybox.vert.glsl"
