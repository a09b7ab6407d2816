// A library loaded at run time with a small block of thread-local storage, as a GL driver's
// libraries have: the C library takes each thread's block from the heap when that thread
// first touches it.
namespace {

thread_local char g_block[8];

}  // namespace

// The calling thread's block, touched.
extern "C" char* TouchBlock() {
  g_block[0] = 1;
  return g_block;
}
