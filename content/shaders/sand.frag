#version 300 es
precision highp float;
// Sand: the base colour broken by fine grains and a softer mottling, shaded between the
// ambient colour (in shadow) and the base colour (in light), with a lighter glossy rim.
// "_FinLength" is how loose and grainy the surface is (1 loose, 0 pressed smooth);
// "_Occlusion" darkens packed sand; "_Color" and "_MainTex" tint it (poured and painted sand).
#include "lighting.glsl"

uniform vec4 _BaseColor;     // = 1 1 1 1
uniform vec4 _AmbientColor;  // = 0.55 0.5 0.45 1
uniform vec4 _Color;         // = 1 1 1 1
uniform sampler2D _MainTex;  // = white
uniform float _Occlusion;    // = 0
uniform float _FinLength;    // = 1
uniform float _Glossiness;   // = 0.25

in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_local;
layout(location = 0) out vec4 fragColor;

float Hash(vec3 p) {
    p = fract(p * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yxz + 33.33);
    return fract((p.x + p.y) * p.z);
}

float ValueNoise(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = mix(mix(Hash(i), Hash(i + vec3(1, 0, 0)), f.x),
                  mix(Hash(i + vec3(0, 1, 0)), Hash(i + vec3(1, 1, 0)), f.x), f.y);
    float b = mix(mix(Hash(i + vec3(0, 0, 1)), Hash(i + vec3(1, 0, 1)), f.x),
                  mix(Hash(i + vec3(0, 1, 1)), Hash(i + vec3(1, 1, 1)), f.x), f.y);
    return mix(a, b, f.z);
}

void main() {
    vec3 toEye = normalize(u_cameraPos - v_world);
    vec3 n = FacingNormal(v_normal, toEye);
    float loose = clamp(_FinLength, 0.0, 1.0);

    // Grains in the object's own space, so they stay on the sand as it moves.
    float grain = Hash(floor(v_local * 90.0)) - 0.5;
    float mottle = ValueNoise(v_local * 7.0) - 0.5;
    float grainAmount = mix(0.07, 0.22, loose);

    vec3 base = (_BaseColor * _Color * texture(_MainTex, v_uv)).rgb;
    float light = Diffuse(n);
    vec3 shade = mix(_AmbientColor.rgb * base * 1.6, base, light);
    shade += Ambient(n) * base * 0.25;
    shade *= 1.0 + grain * grainAmount + mottle * 0.08;
    shade *= 1.0 - clamp(_Occlusion, 0.0, 1.0) * 0.45;

    // A slightly lighter, glossy rim where the surface turns away.
    float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
    shade += base * rim * 0.25 * (0.5 + loose * 0.5);
    shade += u_lightColor * Specular(n, toEye, _Glossiness) * 0.25 * (1.0 - loose * 0.5);

    fragColor = vec4(shade, 1.0);
}
