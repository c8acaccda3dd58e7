// dst = 255 - src for every luma sample; both planes R/UnsignedInt8.
__kernel void LumaInvert(__global const uchar* src, __global uchar* dst) {
    const int2 c = (int2)(get_global_id(0), get_global_id(1));
    if (c.x >= qor_width_r_u8(src) || c.y >= qor_height(src)) return;
    qor_write_r_u8(dst, c, 255u - qor_readi_r_u8(src, QOR_CLAMP_TO_EDGE, c));
}
