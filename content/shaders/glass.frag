#version 300 es
precision highp float;
// Clear glass: almost nothing where it is seen face-on but a faint blue tint and the sky it
// reflects, a bright rim where the surface turns edge-on, and a sharp highlight from the
// light. Drawn one-sided after the opaque meshes, so a vessel shows its near wall's outside
// and its far wall's inside, two thin layers, not four.
#include "lighting.glsl"

uniform vec4 _Color;         // = 0.78 0.9 1 0.06
uniform vec4 _RimColor;      // = 0.93 0.97 1 1
uniform float _RimPower;     // = 3.5
uniform float _Glossiness;   // = 0.9

in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_local;
layout(location = 0) out vec4 fragColor;

void main() {
    vec3 toEye = normalize(u_cameraPos - v_world);
    vec3 n = FacingNormal(v_normal, toEye);
    float rim = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), _RimPower);
    float highlight = Specular(n, toEye, _Glossiness);
    // The sky's colours, seen in the glass, tinted.
    vec3 body = _Color.rgb * (Ambient(reflect(-toEye, n)) * 0.6 + 0.5);
    vec3 colour = mix(body, _RimColor.rgb, rim) + u_lightColor * highlight;
    float alpha = clamp(_Color.a + rim * 0.7 * _RimColor.a + highlight, 0.0, 1.0);
    fragColor = vec4(colour, alpha);
}
