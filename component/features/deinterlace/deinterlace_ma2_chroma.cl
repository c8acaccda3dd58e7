// Motion-adaptive chroma on its own plane (ma2_chroma_span).
__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void DeinterlaceMA2ChromaProcessing(__global uchar* restrict out, __global uchar* restrict tmp, int tmpPitch,
                                    int isOdd, int width, int height, __global const uchar* restrict prev,
                                    __global const uchar* restrict curr, __global const uchar* restrict next,
                                    __global uchar* restrict map, int outPitch) {
    MaSpan s;
    if (ma_span(&s, MA2_BYTES, (int)get_global_id(1), out, outPitch, tmp, tmpPitch, isOdd, width, height, prev, curr,
                next, map))
        ma2_chroma_span(&s);
}
