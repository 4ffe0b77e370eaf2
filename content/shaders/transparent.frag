#version 300 es
precision highp float;
// Lit and see-through: alpha from the colour and the texture (ghost trophies, fades).
#include "lighting.glsl"

uniform vec4 _Color;         // = 1 1 1 0.5
uniform sampler2D _MainTex;  // = white
uniform float _Glossiness;   // = 0.2

in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_local;
layout(location = 0) out vec4 fragColor;

void main() {
    vec3 toEye = normalize(u_cameraPos - v_world);
    vec3 n = FacingNormal(v_normal, toEye);
    vec4 albedo = _Color * texture(_MainTex, v_uv);
    fragColor = vec4(Lit(albedo.rgb, n, toEye, _Glossiness), albedo.a);
}
