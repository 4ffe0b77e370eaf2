#version 300 es
precision highp float;
// Flat colour and texture, no light.
uniform vec4 _Color;         // = 1 1 1 1
uniform sampler2D _MainTex;  // = white

in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_local;
layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = _Color * texture(_MainTex, v_uv);
}
