#!/usr/bin/env bash
# Synthesises the Spanish narration clips and the button and feedback sounds into content/audio/.
# The results are committed, so this runs only when a text or a sound changes; it needs espeak-ng,
# sox and vorbis-tools (apt-get install espeak-ng sox vorbis-tools), which the app itself does not.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
narration=$root/content/audio/narration
sfx=$root/content/audio/sfx
mkdir -p "$narration" "$sfx"
for tool in espeak-ng sox oggenc; do
  command -v "$tool" >/dev/null || { echo "make_narration: $tool is missing (apt-get install espeak-ng sox vorbis-tools)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file name (without extension) and the sentence spoken
clips=(
  # The welcome, once the learner has finished every lesson.
  "menu_curso_terminado|¡Felicidades! Terminaste las cinco lecciones de Tovra. Puedes repetirlas cuando quieras."
  "bienvenido|Bienvenido a Tovra."
  "muy_bien|¡Muy bien!"
  "intenta_de_nuevo|Intenta de nuevo."
  "toca_continuar|Toca continuar para seguir."
  "cuanto_ahorras|¿Cuánto ahorras cada semana?"
  # The decision tree minigame: Velmira's story, one clip a picture.
  "arbol_00_salario|Velmira acaba de recibir su salario. ¿Qué le aconsejas? ¿Ir de compras al centro comercial, o hacer primero un presupuesto?"
  "arbol_01_compras|Velmira gastó todo su salario en un solo día, y no le queda nada para el resto del mes. ¡Será mejor que vuelvas al principio!"
  "arbol_02_presupuesto|¡Buena idea! Velmira anotó sus gastos del mes, y le sobra un poco de dinero. ¿Lo guarda en su alcancía, o se compra algo que le gusta?"
  "arbol_03_antojos|Velmira se compró ropa, zapatos y un teléfono nuevo."
  "arbol_04_alcancia|Velmira guardó el dinero. Un vendedor le ofrece una tarjeta de crédito para comprar un televisor. ¿Acepta la tarjeta, o sigue ahorrando?"
  "arbol_05_tarjeta|Velmira aceptó la tarjeta, y compró el televisor a crédito."
  "arbol_06_ahorro|Velmira siguió ahorrando, y al final del año tiene una buena cantidad. ¿La deposita en una cuenta de ahorro, o se la presta a un vecino que no siempre paga?"
  "arbol_07_banco|¡Excelente! Velmira depositó sus ahorros en el banco, y ahora su dinero está seguro. ¡Ganaste!"
  "arbol_08_vecino|El vecino nunca le devolvió el dinero. Será mejor que vuelvas al principio."
  # The temptation plaza minigame.
  "plaza_bienvenida|Bienvenido a la plaza. Tienes un presupuesto. Arrastra al personaje a la tienda de lo que tu familia necesita."
  "plaza_necesidad|¡Muy bien! Eso es una necesidad."
  "plaza_gusto|Eso es un gusto. Gastaste dinero que tu familia necesitaba."
  "plaza_inclina|Inclina la tableta para moverte. Atrapa las monedas y esquiva los ladrillos."
  "plaza_tiempo|¡Se acabó el tiempo! Vamos a la siguiente compra."
  "plaza_enfermo|Compraste demasiados gustos y te enfermaste. Ve al hospital."
  "plaza_hospital|Pagaste el hospital. Cuida tu dinero."
  "plaza_bonus|Compraste todo lo necesario. Ahora puedes darte un gusto."
  "plaza_bonus_nada|Compraste todo lo necesario, pero no te alcanza para un gusto."
  "plaza_perdiste|Ya no te alcanza para lo que tu familia necesita."
  # Sign-in, the welcome and the module menu.
  "entrar_identidad|Toca el cuadro y escribe tu número de identidad. Luego toca Entrar."
  "entrar_clave|Ahora toca el cuadro de abajo y escribe tu contraseña."
  "entrar_no_encontrado|No encontramos ese número de identidad. Revísalo y vuelve a intentar."
  "entrar_archivo_danado|Tu información en esta tableta está dañada. Pide ayuda a un adulto. Puede revisarla en Sincronización, en la pantalla de inicio."
  "entrar_clave_mal|La contraseña no es correcta. Vuelve a intentar."
  "menu_bienvenida|¡Qué bueno verte! Toca Empezar para ver las lecciones."
  "menu_elige|Elige una lección o un juego."
  # Registration: one clip a step.
  "registro_identidad|Vamos a registrarte. Toca el cuadro y escribe tu número de identidad. Son trece números."
  "registro_nombres|Ahora escribe tus nombres."
  "registro_apellidos|Ahora escribe tus apellidos."
  "registro_fecha|¿Cuándo naciste? Mueve las ruedas del día, el mes y el año. Luego toca Listo."
  "registro_genero|¿Eres hombre o mujer? Toca tu respuesta."
  "registro_municipio|¿En qué municipio vives? Escribe el nombre y tócalo en la lista."
  "registro_telefono|Escribe tu número de teléfono."
  "registro_contrasena|Ahora crea tu contraseña. Escríbela dos veces. No se la digas a nadie."
  "registro_foto|Vamos a tomarte una foto. Mira la cámara y toca Tomar foto. ¡Sonríe!"
  "registro_avatar|Ahora arma tu cerdito. Elige cerdito o cerdita, un color para cada cosa y el marco de tu foto."
  "registro_final|¡Listo! Ya estás registrado. Bienvenido a Tovra."
)

for entry in "${clips[@]}"; do
  name=${entry%%|*}
  text=${entry#*|}
  espeak-ng -v es-419 -s 150 -w "$work/$name.raw.wav" -- "$text"
  # Mono 44.1 kHz, leading and trailing silence trimmed to a short pad, peaks at -1 dBFS.
  sox -R "$work/$name.raw.wav" -r 44100 -c 1 "$work/$name.wav" \
    silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse pad 0.05 0.1 norm -1
  # A fixed stream serial keeps the output the same from run to run.
  oggenc --quiet --serial 1 -q 4 -o "$narration/$name.ogg" "$work/$name.wav"
done

# (-R: repeatable dither, so the files are the same from run to run.)
# Short sounds stay WAV: a codec's start-up delay would blur their attack.
fmt=(-r 44100 -c 1 -b 16)
# click: a 25 ms tick, bright and quick to decay
sox -R -n "${fmt[@]}" "$sfx/click.wav" synth 0.025 sine 2200 fade l 0.001 0.025 0.022 gain -6
# ok: two rising notes
sox -R -n "${fmt[@]}" "$work/ok1.wav" synth 0.09 sine 880 fade q 0.005 0.09 0.03
sox -R -n "${fmt[@]}" "$work/ok2.wav" synth 0.16 sine 1318.5 fade q 0.005 0.16 0.1
sox -R "$work/ok1.wav" "$work/ok2.wav" "$sfx/ok.wav" gain -4
# error: a low falling buzz
sox -R -n "${fmt[@]}" "$sfx/error.wav" synth 0.3 square 220-150 gain -10 lowpass 1800 fade q 0.005 0.3 0.08

ls -l "$narration" "$sfx"
