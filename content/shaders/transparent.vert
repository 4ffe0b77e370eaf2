#version 300 es
precision highp float;
#include "mesh.vert.glsl"
