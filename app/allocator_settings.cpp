// jemalloc's settings for quillmark and hcp, read when it starts (the
// MALLOC_CONF environment variable still goes over them).
//
// One arena for all threads: the help compiler's readers make the topics
// and its layout threads free them; with an arena a thread, room freed in
// one is not used again by another. Thread caches of half the usual size:
// what each thread keeps at hand for itself is room no other can use.
// Measured at 50 MB against jemalloc's defaults: a peak of 98 MB instead of
// 110 at COMPRESS=0, of 79 to 80 instead of 97 to 102 at MEDIUM, in about
// the same time.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "narenas:1,lg_tcache_nslots_mul:-1";
}
