// The bound texture coloured with "diffuse".
precision mediump float;
uniform sampler2D u_texture;
uniform vec4 diffuse;
varying vec2 v_texCoord;

void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * diffuse;
}
