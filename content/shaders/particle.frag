#version 300 es
precision highp float;
// Look 0: a flat paper square. Look 1: a soft round puff.
in vec2 v_uv;
in vec4 v_color;
in float v_look;
layout(location = 0) out vec4 fragColor;

void main() {
    float alpha = 1.0;
    if (v_look > 0.5) {
        float r = length(v_uv * 2.0 - 1.0);
        alpha = 1.0 - smoothstep(0.2, 1.0, r);
    }
    fragColor = vec4(v_color.rgb, v_color.a * alpha);
}
