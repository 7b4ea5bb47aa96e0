// jemalloc's settings for quillmark and hcp, read when it starts (the
// MALLOC_CONF environment variable still goes over them).
//
// Two arenas for all threads, not one a processor or so: the help
// compiler's readers make the topics and its layout threads free them, and
// room freed in one arena is not used again by another. Thread caches of
// half the usual size: what each thread keeps at hand for itself is room
// no other can use. Measured at 50 MB (peaks at COMPRESS=0 and MEDIUM):
// jemalloc's defaults 110 and 97 to 102 MB (before the raw blocks were
// written as they were made); one arena 71 to 77 and 90 to 93 MB; two 76
// to 80 and 90 to 96, COMPRESS=0 about 3 ms quicker (the threads wait less
// on an arena's lock); four 84 to 90 and 94 to 102, 6 ms quicker, but the
// peak at MEDIUM then comes near twice the topic file.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "narenas:2,lg_tcache_nslots_mul:-1";
}
