// jemalloc's settings for quillmark and hcp, read when it starts (the
// MALLOC_CONF environment variable still goes over them).
//
// Four arenas for all threads, not one a processor or so: the help
// compiler's readers make the topics and its layout threads free them, and
// room freed in one arena is not used again by another. Thread caches of
// half the usual size: what each thread keeps at hand for itself is room
// no other can use. Measured at 50 MB: with jemalloc's defaults a peak of
// 110 MB at COMPRESS=0 and 97 to 102 at MEDIUM (before the raw blocks were
// written as they were made); with one arena 73 to 78 and 89 to 92 MB,
// with four 82 to 88 and 91 to 96 MB and COMPRESS=0 7 ms quicker (the
// threads wait less on the arena's locks).
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "narenas:4,lg_tcache_nslots_mul:-1";
}
