# Shuffled minimal-standard generator written from its description, as an
# independent check of the flow library's seeding generator: prints the
# first ten outputs after restarting from seed 7.
M, A, NTAB = 2147483647, 16807, 32
NDIV = 1 + (M - 1) // NTAB
state = 7
table = [0] * NTAB
for j in range(NTAB + 7, -1, -1):
    state = (A * state) % M
    if j < NTAB:
        table[j] = state
last = table[0]
for _ in range(10):
    state = (A * state) % M
    j = last // NDIV
    last = table[j]
    table[j] = state
    print("%.12f" % min(last / M, 1.0 - 1.2e-7))
