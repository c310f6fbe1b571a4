// quorvane-server --port N --data-dir DIR [--database postgresql://...] [--tls-cert F --tls-key F] [--bind ADDR]
#include <cstdio>

int main() {
    std::fputs("quorvane-server: the listener is not built yet\n", stderr);
    return 1;
}
