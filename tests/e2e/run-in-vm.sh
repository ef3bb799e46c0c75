#!/usr/bin/env bash
# Runs a program as root inside a small QEMU virtual machine that has one
# emulated NVMe controller (/dev/nvme0, namespace /dev/nvme0n1) driven by the
# Debian kernel's own nvme driver, and brings the program's files and exit
# status back to the host. The controller has the serial number
# QUORVEXE2E0001 and the PCI address 0000:00:02.0; its one namespace is a
# 1 GiB throwaway sparse image. The guest is busybox with the host name
# quorvex-vm and a copy of the host's /etc/os-release.
#
#   run-in-vm.sh [options] [--] PROGRAM [ARGUMENTS...]
#
# PROGRAM is a host executable (an ELF program or a script for busybox sh).
# It is carried into the guest together with its shared libraries (ldd) and
# started there in a working directory shared with the host over 9p. Its
# standard output and error are relayed to this script's; the files it writes
# in its working directory are copied to the --out directory.
#
# Options:
#   --out DIR          copy the guest working directory's files here
#   --in FILE          copy FILE into the guest working directory first
#                      (repeatable)
#   --with FILE        carry another executable, callable by its base name
#                      from PROGRAM (repeatable)
#   --nvme-options S   extra properties for '-device nvme' (e.g.
#                      smart_critical_warning=2), comma-separated
#   --timeout SECONDS  limit for the whole guest run (default 300)
#   --kernel VERSION   kernel release to boot (default: the newest one in
#                      /boot that has the nvme module)
#   --no-install       never install missing packages
#   --keep             keep the temporary directory (for debugging)
#   -h, --help         show this text
#
# Exit status: PROGRAM's exit status; or 77 when this machine cannot run the
# virtual machine at all (not Linux x86-64, or the tools are missing and
# cannot be installed); 124 when the guest timed out; 125 when the virtual
# machine could not be prepared or did not report the program's status.
#
# Environment: QUORVEX_VM_ACCEL (default tcg; KVM guests were seen to hang at
# boot), QUORVEX_VM_MEMORY in MiB (default 1024).

set -Eeuo pipefail

readonly SELF=run-in-vm
readonly EXIT_CANNOT_RUN=77
readonly EXIT_TIMEOUT=124
readonly EXIT_RUNNER=125
readonly NVME_SERIAL=QUORVEXE2E0001
readonly PACKAGES=(qemu-system-x86 linux-image-amd64 busybox-static cpio kmod)

say() { printf '%s: %s\n' "$SELF" "$*" >&2; }
fail() { say "error: $*"; exit "$EXIT_RUNNER"; }
cannot_run() { say "cannot run the virtual machine on this machine: $*"; exit "$EXIT_CANNOT_RUN"; }
trap 'say "error: unexpected failure of line $LINENO: $BASH_COMMAND"; exit $EXIT_RUNNER' ERR
usage() { awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; }

out_dir=""
inputs=()
extras=()
nvme_options=""
timeout_s=300
kernel=""
install=1
keep=0
while (($#)); do
  case "$1" in
    --out) out_dir=${2:?--out needs a directory}; shift 2 ;;
    --in) inputs+=("${2:?--in needs a file}"); shift 2 ;;
    --with) extras+=("${2:?--with needs a file}"); shift 2 ;;
    --nvme-options) nvme_options=${2?--nvme-options needs a value}; shift 2 ;;
    --timeout) timeout_s=${2:?--timeout needs seconds}; shift 2 ;;
    --kernel) kernel=${2:?--kernel needs a kernel release}; shift 2 ;;
    --no-install) install=0; shift ;;
    --keep) keep=1; shift ;;
    -h|--help) usage; exit 0 ;;
    --) shift; break ;;
    -*) say "unknown option '$1'"; usage >&2; exit "$EXIT_RUNNER" ;;
    *) break ;;
  esac
done
(($#)) || { say "no program given"; usage >&2; exit "$EXIT_RUNNER"; }
program=$1; shift
[[ $timeout_s =~ ^[0-9]+$ && $timeout_s -gt 0 ]] || fail "--timeout needs a whole number of seconds, not '$timeout_s'"
for f in "$program" "${extras[@]}"; do
  [[ -f $f && -x $f ]] || fail "'$f' is not an executable file"
done
for f in "${inputs[@]}"; do [[ -f $f ]] || fail "input file '$f' does not exist"; done
[[ $nvme_options != *[[:space:]]* ]] || fail "--nvme-options must not contain blanks"

# ---------------------------------------------------------------- host tools
[[ $(uname -s) == Linux && $(uname -m) == x86_64 ]] || cannot_run "it needs a Linux x86-64 host, this is $(uname -sm)"

newest_kernel_with_nvme() {
  local v best=""
  for v in /boot/vmlinuz-*; do
    [[ -f $v ]] || continue
    v=${v#/boot/vmlinuz-}
    modinfo -k "$v" -n nvme >/dev/null 2>&1 || continue
    if [[ -z $best ]] || [[ $(printf '%s\n%s\n' "$best" "$v" | sort -V | tail -n1) == "$v" ]]; then best=$v; fi
  done
  printf '%s' "$best"
}

tools_present() {
  command -v qemu-system-x86_64 >/dev/null && command -v busybox >/dev/null &&
    command -v cpio >/dev/null && command -v modinfo >/dev/null &&
    [[ -n $(newest_kernel_with_nvme) ]]
}

if ! tools_present; then
  ((install)) || cannot_run "missing tools and --no-install given (needs Debian packages: ${PACKAGES[*]})"
  command -v apt-get >/dev/null || cannot_run "missing tools and no apt-get to install them (needs: ${PACKAGES[*]})"
  [[ $(id -u) -eq 0 ]] || cannot_run "missing tools and not root to install them (run as root: apt-get install ${PACKAGES[*]})"
  say "installing ${PACKAGES[*]} (this takes a minute once)"
  export DEBIAN_FRONTEND=noninteractive
  { apt-get update -q && apt-get install -y -q --no-install-recommends "${PACKAGES[@]}"; } >&2 ||
    fail "apt-get could not install ${PACKAGES[*]}"
  tools_present || fail "the packages are installed but qemu-system-x86_64, busybox, cpio, modinfo or a kernel with the nvme module is still missing"
fi

[[ -n $kernel ]] || kernel=$(newest_kernel_with_nvme)
vmlinuz=/boot/vmlinuz-$kernel
[[ -f $vmlinuz ]] || fail "kernel image $vmlinuz is missing"
if [[ ! -r $vmlinuz ]]; then
  [[ $(id -u) -eq 0 ]] && fail "kernel image $vmlinuz is unreadable"
  cannot_run "kernel image $vmlinuz is readable by root only"
fi

# ---------------------------------------------------------------- work area
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-vm.XXXXXX")
qemu_pid=""
cleanup() {
  if [[ -n $qemu_pid ]]; then kill "$qemu_pid" 2>/dev/null || true; fi
  if ((keep)); then say "kept $tmp"; else rm -rf "$tmp"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

root=$tmp/root           # the initramfs tree
share=$tmp/share         # shared with the guest over 9p
mkdir -p "$root"/{bin,dev,proc,sys,tmp,etc,root,share,e2e/bin,e2e/modules} "$share/work"

# The guest's library directories mirror the host's layout (merged /usr or
# not) so that programs find their loader and libraries at the same paths.
for d in lib lib64 lib32 libx32; do
  if [[ -L /$d ]]; then
    target=$(readlink "/$d")
    target=${target#/}    # kept relative so that it never points at the host
    mkdir -p "$root/$target"
    ln -s "$target" "$root/$d"
  fi
done

copy_to_root() {          # host file -> same path inside the guest
  local src=$1 dst
  dst=$root$(dirname "$src")
  mkdir -p "$dst"
  [[ -e $dst/$(basename "$src") ]] || cp -L "$src" "$dst/"
}

carry_executable() {      # executable and its shared libraries
  local exe=$1 lib
  cp -L "$exe" "$root/e2e/bin/"
  chmod 0755 "$root/e2e/bin/$(basename "$exe")"
  # Scripts and static programs have no libraries ("not a dynamic executable").
  ldd "$exe" >/dev/null 2>&1 || return 0
  while read -r lib; do
    if [[ -f $lib ]]; then copy_to_root "$lib"; fi
  done < <(ldd "$exe" | grep -o '/[^ ]*')
}

# busybox: every applet a link to the binary, except "busybox" itself.
cp -L "$(command -v busybox)" "$root/bin/busybox"
if ldd "$root/bin/busybox" >/dev/null 2>&1; then carry_executable "$(command -v busybox)"; fi
for applet in $("$root/bin/busybox" --list); do
  [[ $applet == busybox ]] || ln -sf busybox "$root/bin/$applet"
done

carry_executable "$program"
for f in "${extras[@]}"; do carry_executable "$f"; done
for f in "${inputs[@]}"; do cp -L "$f" "$share/work/"; done
[[ -r /etc/os-release ]] && cp -L /etc/os-release "$root/etc/os-release"

# Kernel modules in load order (dependencies first), decompressed if needed.
declare -A module_seen=()
module_order=()
add_module() {
  local name=$1 file dep
  name=${name//-/_}
  [[ -n ${module_seen[$name]:-} ]] && return 0
  module_seen[$name]=1
  file=$(modinfo -k "$kernel" -n "$name" 2>/dev/null) || fail "kernel $kernel has no module '$name'"
  [[ $file == "(builtin)" || -z $file ]] && return 0
  for dep in $(modinfo -k "$kernel" -F depends "$name" | tr ',' ' '); do add_module "$dep"; done
  module_order+=("$file")
}
# nvme: the driver under test. crc64_rocksoft_generic and crct10dif_generic
# back the integrity helpers that t10-pi asks the crypto layer for (there is
# no modprobe in the guest to load them on request). 9p and virtio: the
# shared working directory.
for m in crc64_rocksoft_generic crct10dif_generic nvme virtio_pci 9pnet_virtio 9p; do
  if [[ $m == *_generic ]] && ! modinfo -k "$kernel" -n "$m" >/dev/null 2>&1; then continue; fi
  add_module "$m"
done
: >"$root/e2e/modules.order"
for file in "${module_order[@]}"; do
  base=$(basename "$file")
  case "$file" in
    *.ko) cp "$file" "$root/e2e/modules/$base" ;;
    *.ko.xz) xz -dc "$file" >"$root/e2e/modules/${base%.xz}"; base=${base%.xz} ;;
    *.ko.gz) gzip -dc "$file" >"$root/e2e/modules/${base%.gz}"; base=${base%.gz} ;;
    *.ko.zst) zstd -qdc "$file" >"$root/e2e/modules/${base%.zst}"; base=${base%.zst} ;;
    *) fail "unknown module file type $file" ;;
  esac
  echo "$base" >>"$root/e2e/modules.order"
done

# The command line, quoted for the guest's shell.
quote() { local s=$1; printf "'%s'" "${s//\'/\'\\\'\'}"; }
{
  printf '/e2e/bin/%s' "$(quote "$(basename "$program")")"
  for a in "$@"; do printf ' %s' "$(quote "$a")"; done
  printf '\n'
} >"$root/e2e/command"

cat >"$root/init" <<'GUEST_INIT'
#!/bin/sh
# Guest init: load the drivers, run the command, report, power off.
export PATH=/e2e/bin:/bin HOME=/root TERM=dumb
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
hostname quorvex-vm
say() { echo "vm-guest: $*"; }
finish() { sync; poweroff -f; sleep 5; }

for m in $(cat /e2e/modules.order); do
  insmod "/e2e/modules/$m" || { say "insmod $m failed"; finish; }
done
if ! mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 share /share; then
  say "cannot mount the shared folder"; finish
fi
i=0
while [ ! -c /dev/nvme0 ] || [ ! -b /dev/nvme0n1 ]; do
  i=$((i + 1))
  if [ "$i" -gt 300 ]; then say "no /dev/nvme0 and /dev/nvme0n1 after 30 s"; break; fi
  sleep 0.1
done
cut -d' ' -f1 /proc/uptime >/share/ready-seconds
say "ready after $(cat /share/ready-seconds) s, running $(cat /e2e/command)"
cd /share/work
sh /e2e/command >/share/stdout 2>/share/stderr </dev/null
echo $? >/share/status.tmp
dmesg >/share/dmesg 2>/dev/null
mv /share/status.tmp /share/status
say "the command exited with status $(cat /share/status)"
finish
GUEST_INIT
chmod 0755 "$root/init"

initrd=$tmp/initrd.cpio
(cd "$root" && find . -print0 | cpio --null -o -H newc --quiet) >"$initrd" ||
  fail "cannot build the initramfs"

# A throwaway backing image for the emulated controller's namespace: 1 GiB,
# sparse, so it costs no disk space.
truncate -s 1G "$tmp/nvme.img"

# ---------------------------------------------------------------- boot
# The controller sits in PCI slot 2 of bus 0 (0000:00:02.0), fixed so that
# tests can rely on its address.
nvme_device="nvme,serial=$NVME_SERIAL,drive=nvm0,addr=2${nvme_options:+,$nvme_options}"
# shellcheck disable=SC2054  # the commas belong to QEMU's option values
qemu=(qemu-system-x86_64
  -accel "${QUORVEX_VM_ACCEL:-tcg}" -m "${QUORVEX_VM_MEMORY:-1024}" -smp 1
  -nodefaults -display none -monitor none -no-reboot
  -serial "file:$tmp/console.log"
  -kernel "$vmlinuz" -initrd "$initrd"
  -append "console=ttyS0 loglevel=4 panic=-1 rdinit=/init"
  -drive "file=$tmp/nvme.img,if=none,id=nvm0,format=raw"
  -device "$nvme_device"
  -fsdev "local,id=share0,path=$share,security_model=none"
  -device virtio-9p-pci,fsdev=share0,mount_tag=share)

say "booting kernel $kernel under QEMU (${QUORVEX_VM_ACCEL:-tcg}), time limit ${timeout_s} s"
start=$(date +%s.%N)
timeout --kill-after=10 "$timeout_s" "${qemu[@]}" </dev/null >"$tmp/qemu.log" 2>&1 &
qemu_pid=$!
qemu_status=0
wait "$qemu_pid" || qemu_status=$?
qemu_pid=""
elapsed=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')

show_console() {
  say "last lines of the guest console:"
  tail -n 40 "$tmp/console.log" 2>/dev/null | sed 's/^/  | /' >&2 || true
  if [[ -s $tmp/qemu.log ]]; then say "QEMU said:"; sed 's/^/  | /' "$tmp/qemu.log" >&2; fi
}

if [[ -n $out_dir ]]; then
  mkdir -p "$out_dir"
  cp -R "$share/work/." "$out_dir/"
fi
[[ -f $share/stdout ]] && cat "$share/stdout"
[[ -f $share/stderr ]] && cat "$share/stderr" >&2

if ((qemu_status == 124 || qemu_status == 137)); then
  show_console
  say "error: the guest did not finish within ${timeout_s} s"
  exit "$EXIT_TIMEOUT"
fi
if [[ ! -f $share/status ]]; then
  show_console
  fail "the guest did not report the program's exit status (QEMU exit status $qemu_status)"
fi
status=$(cat "$share/status")
[[ $status =~ ^[0-9]+$ ]] || fail "the guest reported an unreadable exit status '$status'"
say "guest ready after $(cat "$share/ready-seconds" 2>/dev/null || echo '?') s of guest uptime; whole run ${elapsed} s; program exit status $status"
exit "$status"
