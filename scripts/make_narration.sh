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
  "plaza_bienvenida|Te damos la bienvenida a la plaza. Tienes un presupuesto. Arrastra al personaje a la tienda de lo que tu familia necesita."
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
  "entrar_identidad|Toca el cuadro y escribe tu número de identidad. Luego toca Aceptar."
  "entrar_clave|Ahora toca el cuadro de abajo y escribe tu contraseña. Luego toca Aceptar."
  "entrar_no_encontrado|No encontramos ese número de identidad. Revísalo y vuelve a intentar."
  "entrar_archivo_danado|Tu información en esta tableta está dañada. Pide ayuda a un adulto. Puede revisarla en Sincronización, en la pantalla de inicio."
  "entrar_clave_mal|La contraseña no es correcta. Vuelve a intentar."
  "menu_elige|Elige una lección o un juego."
  # The module menu with nobody signed in.
  "menu_sin_cuenta|Para hacer las lecciones, primero entra a tu cuenta. Toca Entrar. Los juegos puedes jugarlos ahora."
  # Registration: one clip a step.
  "registro_identidad|Vamos a registrarte. Toca el cuadro y escribe tu número de identidad. Son trece números."
  "registro_nombres|Ahora escribe tus nombres."
  "registro_apellidos|Ahora escribe tus apellidos."
  "registro_fecha|¿Cuándo naciste? Mueve las ruedas del día, el mes y el año. Luego toca Listo."
  "registro_genero|¿Eres hombre o mujer? Toca tu respuesta."
  "registro_municipio|¿En qué municipio vives? Escribe el nombre y tócalo en la lista."
  "registro_telefono|Escribe tu número de teléfono."
  "registro_contrasena|Ahora crea tu contraseña. Escríbela dos veces. No se la digas a nadie."
  "registro_foto|Vamos a tomarte una foto. Mira la cámara y toca Tomar foto. ¡Sonríe! Si no hay cámara, toca Continuar."
  "registro_avatar|Ahora arma tu cerdito. Elige cerdito o cerdita, un color para cada cosa y el marco de tu foto."
  "registro_final|¡Listo! Ya tienes tu cuenta. Te damos la bienvenida a Tovra."
  "menu_bienvenido|¡Bienvenido! Qué bueno verte. Toca Empezar para ver las lecciones."
  "menu_bienvenida|¡Bienvenida! Qué bueno verte. Toca Empezar para ver las lecciones."
  # The start screen, its first-run tour and the two panels after it.
  "inicio|¡Hola! Te damos la bienvenida a Tovra. Si es tu primera vez, toca Registrarme. Si ya tienes una cuenta, toca Ya tengo cuenta."
  "tour_salir|Este es el botón Salir. Tócalo para volver al menú."
  "tour_ayuda|Este es el botón Ayuda. Tócalo cuando no sepas qué hacer, y una mano te va a mostrar cómo."
  "tour_repetir|Este es el botón Repetir. Tócalo para volver a escuchar."
  "tour_continuar|Este es el botón Continuar. Tócalo para seguir."
  "habeas_data|Antes de empezar, te contamos qué datos pedimos. Para registrarte, Tovra te pide tu número de identidad, tus nombres y apellidos, tu fecha de nacimiento, si eres hombre o mujer, tu municipio, tu teléfono, una contraseña y una foto. Los usamos para guardar tu avance y para que el programa sepa a quién acompaña. Se guardan en esta tableta y se envían al servidor del programa. No los vendemos ni los compartimos con nadie más. Si estás de acuerdo, toca Acepto. Si no, toca No acepto."
  "informacion|Tovra es gratis y funciona sin internet. Toca Empecemos."
  # The minigames' instructions.
  "casco|Un ladrillo puede caer del andamio. Toca Ponle el casco, para proteger al trabajador. Luego toca Enciende la mecha, y mira qué pasa."
  "semaforo|La niña quiere cruzar la calle, pero los carros todavía pasan. Toca Empezar. Mientras el semáforo de los carros esté en verde o en amarillo, mantén el dedo en el botón para detenerla. Cuando se ponga en rojo, ya puede cruzar."
  "laberinto|Inclina la tableta para llevar la canica hasta el queso. En una computadora, usa las flechas del teclado."
  "calculadora|Aquí calculas cuánto ahorrar y el presupuesto de tu familia. Toca un cuadro blanco y escribe el número con las teclas."
)

# One clip: espeak-ng's Latin American Spanish, mono 44.1 kHz, leading and trailing silence trimmed
# to a short pad, peaks at -1 dBFS; a fixed stream serial keeps the output the same from run to run.
speak() {
  local name=$1 text=$2
  espeak-ng -v es-419 -s 150 -w "$work/$name.raw.wav" -- "$text"
  sox -R "$work/$name.raw.wav" -r 44100 -c 1 "$work/$name.wav" \
    silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse pad 0.05 0.1 norm -1
  oggenc --quiet --serial 1 -q 4 -o "$narration/$name.ogg" "$work/$name.wav"
}

# Given "name|sentence" arguments (the story scene's script passes its own), only those are made.
if [ $# -gt 0 ]; then
  for entry in "$@"; do speak "${entry%%|*}" "${entry#*|}"; done
  exit 0
fi

for entry in "${clips[@]}"; do
  speak "${entry%%|*}" "${entry#*|}"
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
