// Counts vector v into the global model's histogram: cell (v.x + maxHorz,
// v.y + maxVert), vectors outside +-maxHorz, +-maxVert not counted.
static inline __attribute__((always_inline)) void me_count_vector(__global uint* histogram, short2 v, int maxHorz,
                                                                  int maxVert, int pitch) {
    if (v.x < -maxHorz || v.x > maxHorz || v.y < -maxVert || v.y > maxVert) return;
    atomic_inc(&histogram[(v.y + maxVert) * pitch + v.x + maxHorz]);
}
