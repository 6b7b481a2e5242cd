#!/usr/bin/env bash
# Synthesises the Spanish narration of the money activities (teller machine, piggy bank, quiz) into
# content/audio/money/. The clips are committed; run this only when a text changes. Needs espeak-ng,
# sox and vorbis-tools, as make_narration.sh does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/content/audio/money
mkdir -p "$out"
for tool in espeak-ng sox oggenc; do
  command -v "$tool" >/dev/null || { echo "make_money_narration: $tool is missing (apt-get install espeak-ng sox vorbis-tools)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file name (without extension) and the sentence spoken
clips=(
  "cajero_monto|Escribe cuánto dinero quieres sacar del cajero, y toca aceptar."
  "cajero_paga|¡Muy bien! El cajero puede pagar esa cantidad. Mira cómo salen tus billetes."
  "cajero_no_paga|El cajero solo entrega billetes de veinte en veinte, hasta doce mil lempiras. Escribe otra cantidad."
  "billetera|¡Muy bien! Guardaste el billete en tu billetera."
  "cochinito|¡Muy bien! Guardaste tu moneda en el cochinito."
  "respuesta_bien|¡Muy bien! Respondiste correctamente."
  "respuesta_mal|Esa no es la respuesta. Piénsalo otra vez."
)

for entry in "${clips[@]}"; do
  name=${entry%%|*}
  text=${entry#*|}
  espeak-ng -v es-419 -s 150 -w "$work/$name.raw.wav" -- "$text"
  sox -R "$work/$name.raw.wav" -r 44100 -c 1 "$work/$name.wav" \
    silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse pad 0.05 0.1 norm -1
  oggenc --quiet --serial 1 -q 4 -o "$out/$name.ogg" "$work/$name.wav"
done
ls -l "$out"
