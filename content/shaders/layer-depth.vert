#version 300 es
precision highp float;
// The depth of the picture of the still draws, copied where something is drawn over it.
#include "skybox.vert.glsl"
