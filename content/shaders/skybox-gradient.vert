#version 300 es
precision highp float;
#include "skybox.vert.glsl"
