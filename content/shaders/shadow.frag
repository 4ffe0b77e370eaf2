#version 300 es
precision highp float;
// A soft ellipse that darkens what lies under it (multiplied into the frame), toward a cool
// shade rather than black, densest at the middle and gone at the rim.
in vec2 v_uv;
in float v_strength;
layout(location = 0) out vec4 fragColor;

const vec3 kShade = vec3(0.42, 0.38, 0.52);

void main() {
    // Full under the object's footprint (about the inner 0.6 at the usual spread), then easing
    // out to nothing at the rim.
    float density = 1.0 - smoothstep(0.3, 1.0, length(v_uv));
    fragColor = vec4(mix(vec3(1.0), kShade, density * v_strength), 1.0);
}
