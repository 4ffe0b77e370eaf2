// Shared lighting: one directional light, a sky/ground ambient, a soft specular.
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform vec3 u_cameraPos;

// The surface normal turned toward the viewer, so that open and thin meshes light the same
// from both sides.
vec3 FacingNormal(vec3 n, vec3 toEye) {
    n = normalize(n);
    return dot(n, toEye) < 0.0 ? -n : n;
}

vec3 Ambient(vec3 n) {
    return mix(u_ambientGround, u_ambientSky, clamp(n.y * 0.5 + 0.5, 0.0, 1.0));
}

// Wrapped diffuse: the side away from the light falls off gently instead of going black.
float Diffuse(vec3 n) {
    float d = dot(n, -u_lightDir);
    return clamp((d + 0.3) / 1.3, 0.0, 1.0);
}

float Specular(vec3 n, vec3 toEye, float glossiness) {
    vec3 h = normalize(toEye - u_lightDir);
    float power = mix(6.0, 96.0, clamp(glossiness, 0.0, 1.0));
    return pow(max(dot(n, h), 0.0), power) * glossiness;
}

vec3 Lit(vec3 albedo, vec3 n, vec3 toEye, float glossiness) {
    vec3 light = Ambient(n) + u_lightColor * Diffuse(n) * 0.75;
    return albedo * light + u_lightColor * Specular(n, toEye, glossiness) * 0.35;
}
