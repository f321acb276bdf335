// Under ThreadSanitizer, the races it reports inside cpp-httplib are not shown for this
// service. The library is built without instrumentation, so the checker cannot see how it
// publishes what it initialises once (its function-local patterns, for one) to the
// connections' threads. Only this test service links the library; the program does not.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
  return "race:libcpp-httplib.so\n";
}
#endif
