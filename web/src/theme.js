// The page's theme: the system's, unless the user chose one with the theme button (kept in local
// storage).
const kKey = 'quelmor-theme';

function storedTheme() {
  try {
    return localStorage.getItem(kKey);
  } catch {
    return null;
  }
}

function setTheme(button, dark) {
  document.documentElement.dataset.theme = dark ? 'dark' : 'light';
  button.setAttribute('aria-pressed', String(dark));
}

export function setUpTheme(button) {
  const systemDark = matchMedia('(prefers-color-scheme: dark)');
  const apply = () => {
    const chosen = storedTheme();
    setTheme(button, chosen ? chosen === 'dark' : systemDark.matches);
  };
  button.addEventListener('click', () => {
    const dark = document.documentElement.dataset.theme !== 'dark';
    try {
      localStorage.setItem(kKey, dark ? 'dark' : 'light');
    } catch {
      // Without storage the choice lasts as long as the page.
    }
    setTheme(button, dark);
  });
  systemDark.addEventListener('change', apply);
  apply();
}
