// Run-time defaults of the address sanitizer, linked into every program of a sanitizer build
// (CORVANE_SANITIZE). An ASAN_OPTIONS in the environment still sets any option on top of them.
//
// intercept_tls_get_addr=0: with it, the leak checker keeps a record of each thread's dynamic
// thread-local blocks of its own, and finds where a block starts from a header that older C
// libraries put before it. This one puts none: for a block that happens to start 16 bytes
// past a page boundary, it takes the allocator's bookkeeping there for a start and a size,
// and the check at exit dies scanning from that address ("Tracer caught signal 11"). The
// programs load the HTTP library at run time, and its dependencies keep such blocks on the
// threads that transfer. Without the record nothing goes unseen: the C library allocates the
// blocks on the heap and points to them from each thread's block vector, which the check
// reaches from the thread's static block.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
