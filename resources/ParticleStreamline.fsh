// The wedge sprite tinted by the particle's colour; without a sprite the
// same wedge is drawn from the texture coordinates.
in vec2 fTexCoord;
in vec4 fColor;

uniform sampler2D textureSampler;

out vec4 fragColor;

void main(void) {
    vec4 sprite;
    if (textureSize(textureSampler, 0).x > 1) {
        sprite = texture(textureSampler, fTexCoord);
    } else {
        float across = abs(fTexCoord.x - 0.5) * 2.0;
        float inside = across <= 0.15 + 0.85 * fTexCoord.y ? 1.0 : 0.0;
        sprite = vec4(1.0, 1.0, 1.0, inside * pow(fTexCoord.y, 1.5));
    }
    fragColor = vec4(fColor.rgb * sprite.rgb, fColor.a * sprite.a);
    if (fragColor.a < 0.01) discard;
}
