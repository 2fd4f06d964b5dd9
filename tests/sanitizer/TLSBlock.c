/* A library with a small block of thread-local storage. Loaded with dlopen,
   its block is made on first use by the dynamic linker, with malloc. */
__thread long tlsblock[1];

/* The address of the calling thread's block. */
void* TLSBlockAddress(void)
{
  tlsblock[0]++;
  return (void*)tlsblock;
}
