// The play screen's program: positions through "WVP", texture coordinates passed on.
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 WVP;
varying vec2 v_texCoord;

void main() {
    gl_Position = WVP * a_position;
    v_texCoord = a_texCoord;
}
