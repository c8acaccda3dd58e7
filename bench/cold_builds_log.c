/* Preloaded by cold_builds.sh: logs each program build from source (the front
 * end and the link with PoCL's library, in clBuildProgram) and each kernel
 * compile (PoCL compiles a program's kernels when its binary sizes are first
 * asked for), with wall times and the calling thread's CPU time, one line per
 * call in COLD_BUILDS_LOG/<pid>. Not part of any build of the project. */
#define _GNU_SOURCE
#define CL_TARGET_OPENCL_VERSION 120
#include <CL/cl.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double seconds(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

typedef cl_int (*InfoFn)(cl_program, cl_program_info, size_t, void*, size_t*);

static InfoFn RealInfo(void) {
    static InfoFn real;
    if (!real) real = (InfoFn)dlsym(RTLD_NEXT, "clGetProgramInfo");
    return real;
}

/* kind wall_start wall_end thread_cpu source_bytes [kernels] [options] */
static void Log(const char* kind, cl_program program, double start, double end, double cpu, const char* options) {
    const char* folder = getenv("COLD_BUILDS_LOG");
    if (!folder) return;
    size_t source = 0;
    char names[4096] = "";
    RealInfo()(program, CL_PROGRAM_SOURCE, 0, NULL, &source);
    RealInfo()(program, CL_PROGRAM_KERNEL_NAMES, sizeof(names) - 1, names, NULL);
    char path[4096];
    snprintf(path, sizeof(path), "%s/%d", folder, (int)getpid());
    FILE* log = fopen(path, "a");
    if (!log) return;
    fprintf(log, "%s %.4f %.4f %.4f %zu [%s] [%s]\n", kind, start, end, cpu, source, names, options ? options : "");
    fclose(log);
}

cl_int clBuildProgram(cl_program program, cl_uint count, const cl_device_id* devices, const char* options,
                      void (*notify)(cl_program, void*), void* data) {
    typedef cl_int (*BuildFn)(cl_program, cl_uint, const cl_device_id*, const char*, void (*)(cl_program, void*),
                              void*);
    static BuildFn real;
    if (!real) real = (BuildFn)dlsym(RTLD_NEXT, "clBuildProgram");
    const double start = seconds(CLOCK_REALTIME), cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
    const cl_int result = real(program, count, devices, options, notify, data);
    Log("build", program, start, seconds(CLOCK_REALTIME), seconds(CLOCK_THREAD_CPUTIME_ID) - cpu, options);
    return result;
}

cl_int clGetProgramInfo(cl_program program, cl_program_info what, size_t size, void* value, size_t* returned) {
    if (what != CL_PROGRAM_BINARY_SIZES) return RealInfo()(program, what, size, value, returned);
    const double start = seconds(CLOCK_REALTIME), cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
    const cl_int result = RealInfo()(program, what, size, value, returned);
    Log("kernels", program, start, seconds(CLOCK_REALTIME), seconds(CLOCK_THREAD_CPUTIME_ID) - cpu, NULL);
    return result;
}
