// A triangle that covers the screen, drawn behind everything.
out vec2 v_screen;

void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_screen = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
