// The menu background's program: positions through u_MVPMatrix, one colour for the whole draw.
attribute vec4 a_position;
uniform mat4 u_MVPMatrix;

void main() {
    gl_Position = u_MVPMatrix * a_position;
}
